#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace music {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kMiddleC = 261.6255653005986;
constexpr double kTopFrequency = 18000.0;

// Samples of the rendered sound and the timing that freezes at the loop.
struct Frame {
  int rate = 0;
  int count = 0;
  int loopStart = -1;  // sample index, -1 = one-shot

  // Time seen by the envelopes of a layer that starts at sample `start`:
  // it stops at the loop start.
  double EnvelopeTime(int n, int start) const {
    const int frozen = loopStart >= 0 ? std::min(n, loopStart) : n;
    return std::max(0, frozen - start) / static_cast<double>(rate);
  }
  // A looped sound keeps whole cycles per loop: frequencies snap to
  // multiples of rate / loop length.
  double Snap(double f) const {
    if (loopStart < 0) return f;
    const double step = static_cast<double>(rate) / (count - loopStart);
    return std::max(1.0, std::round(f / step)) * step;
  }
};

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  double Process(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

enum class FilterKind { Lowpass, Highpass, Bandpass };

// Robert Bristow-Johnson's cookbook filters.
Biquad MakeFilter(FilterKind kind, double freq, double q, int rate) {
  const double w = kTwoPi * std::min(freq, 0.49 * rate) / rate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double c = std::cos(w);
  double b0 = 0, b1 = 0, b2 = 0;
  switch (kind) {
    case FilterKind::Lowpass:
      b0 = (1 - c) / 2;
      b1 = 1 - c;
      b2 = (1 - c) / 2;
      break;
    case FilterKind::Highpass:
      b0 = (1 + c) / 2;
      b1 = -(1 + c);
      b2 = (1 + c) / 2;
      break;
    case FilterKind::Bandpass:
      b0 = alpha;
      b1 = 0;
      b2 = -alpha;
      break;
  }
  const double a0 = 1 + alpha;
  Biquad f;
  f.b0 = b0 / a0;
  f.b1 = b1 / a0;
  f.b2 = b2 / a0;
  f.a1 = -2 * c / a0;
  f.a2 = (1 - alpha) / a0;
  return f;
}

void ApplyFilter(std::vector<double>& signal, FilterKind kind, double freq, double q, int rate) {
  if (freq <= 0) return;
  Biquad f = MakeFilter(kind, freq, q, rate);
  for (double& s : signal) s = f.Process(s);
}

// xorshift64*: the same noise on every build.
struct Noise {
  uint64_t state;
  double Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const uint64_t r = state * 0x2545F4914F6CDD1DULL;
    return static_cast<double>(r >> 11) / static_cast<double>(1ULL << 52) - 1.0;
  }
};

uint64_t SeedFor(const Instrument& ins, size_t layer) {
  uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (char c : ins.id) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
  h = (h ^ layer) * 1099511628211ULL;
  return h | 1;
}

double EnvelopeLevel(const Layer& l, double t) {
  if (t < l.attack) return t / l.attack;
  t -= l.attack;
  if (t < l.hold || l.decay == 0) return 1.0;
  t -= l.hold;
  return l.sustain + (1.0 - l.sustain) * std::exp(-t / l.decay);
}

double Falling(double start, double end, double tau, double t) {
  if (tau == 0) return start;
  return end + (start - end) * std::exp(-t / tau);
}

double SweptFrequency(const Layer& l, double f, double t) {
  if (l.sweep == 1.0) return f;
  return f * (1.0 + (l.sweep - 1.0) * std::exp(-t / l.sweepTime));
}

// Harmonic k of a unit-peak wave: amplitude and whether it is a cosine.
struct Harmonic {
  double amp;
  bool cosine;
};

Harmonic HarmonicOf(const Layer& l, int k) {
  constexpr double pi = std::numbers::pi;
  switch (l.wave) {
    case Wave::Sine: return {k == 1 ? 1.0 : 0.0, false};
    case Wave::Saw: return {2.0 / (pi * k), false};
    case Wave::Square: return {k % 2 ? 4.0 / (pi * k) : 0.0, false};
    case Wave::Triangle: return {k % 2 ? ((k / 2) % 2 ? -1.0 : 1.0) * 8.0 / (pi * pi * k * k) : 0.0, false};
    case Wave::Pulse: return {2.0 / (pi * k) * std::sin(pi * k * l.width), true};
    default: return {0.0, false};
  }
}

// Sum of harmonics of one voice, by the Chebyshev recurrence
// sin(k x) = 2 cos(x) sin((k-1) x) - sin((k-2) x).
void AddAdditiveVoice(std::vector<double>& out, const Layer& l, double f, double phase, const Frame& fr) {
  const int maxHarmonic = static_cast<int>(std::min(0.45 * fr.rate, kTopFrequency) / f) + 1;
  std::vector<Harmonic> table;
  for (int k = 1; k <= maxHarmonic; ++k) table.push_back(HarmonicOf(l, k));
  const double limit = std::min(0.45 * fr.rate, kTopFrequency);
  const int start = static_cast<int>(std::lround(l.delay * fr.rate));
  for (int n = start; n < fr.count; ++n) {
    const double t = static_cast<double>(n - start) / fr.rate;
    const double te = fr.EnvelopeTime(n, start);
    const double fn = SweptFrequency(l, f, t);
    const double cutoff =
        l.cutoff > 0 ? Falling(l.cutoff, l.cutoffEnd > 0 ? l.cutoffEnd : l.cutoff, l.cutoffTime, te) : 0.0;
    const double twoCos = 2.0 * std::cos(phase);
    double s1 = std::sin(phase), s0 = 0.0;  // sin(k x), sin((k-1) x)
    double c1 = std::cos(phase), c0 = 1.0;
    double sum = 0.0;
    for (int k = 1; k <= maxHarmonic && k * fn < limit; ++k) {
      double a = table[k - 1].amp;
      if (cutoff > 0) {
        const double x = k * fn / cutoff;
        a /= std::sqrt(1.0 + x * x * x * x);
      }
      sum += a * (table[k - 1].cosine ? c1 : s1);
      const double s2 = twoCos * s1 - s0;
      const double c2 = twoCos * c1 - c0;
      s0 = s1;
      s1 = s2;
      c0 = c1;
      c1 = c2;
    }
    out[n] += sum * EnvelopeLevel(l, te);
    phase = std::fmod(phase + kTwoPi * fn / fr.rate, kTwoPi);
  }
}

void AddFmVoice(std::vector<double>& out, const Layer& l, double f, double phase, const Frame& fr) {
  const double fm = fr.Snap(f * l.modRatio);
  double carrier = phase;
  double modulator = 0.0;
  const int start = static_cast<int>(std::lround(l.delay * fr.rate));
  for (int n = start; n < fr.count; ++n) {
    const double t = static_cast<double>(n - start) / fr.rate;
    const double te = fr.EnvelopeTime(n, start);
    const double bend = SweptFrequency(l, 1.0, t);
    const double index = Falling(l.index, l.indexEnd, l.indexTime, te);
    out[n] += std::sin(carrier + index * std::sin(modulator)) * EnvelopeLevel(l, te);
    carrier = std::fmod(carrier + kTwoPi * f * bend / fr.rate, kTwoPi);
    modulator = std::fmod(modulator + kTwoPi * fm * bend / fr.rate, kTwoPi);
  }
}

void AddNoise(std::vector<double>& out, const Layer& l, uint64_t seed, const Frame& fr) {
  std::vector<double> noise(fr.count, 0.0);
  Noise rng{seed};
  const int start = static_cast<int>(std::lround(l.delay * fr.rate));
  const double clickChance = l.density / fr.rate;
  for (int n = start; n < fr.count; ++n) {
    const double white = rng.Next();
    if (l.wave == Wave::Noise)
      noise[n] = white;
    else if (std::abs(rng.Next()) < clickChance)
      noise[n] = white;  // dust: sparse clicks
  }
  ApplyFilter(noise, FilterKind::Highpass, l.highpass, l.q, fr.rate);
  ApplyFilter(noise, FilterKind::Lowpass, l.lowpass, l.q, fr.rate);
  ApplyFilter(noise, FilterKind::Bandpass, l.bandpass, l.q, fr.rate);
  for (int n = start; n < fr.count; ++n) out[n] += l.amp * noise[n] * EnvelopeLevel(l, fr.EnvelopeTime(n, start));
}

void AddTonal(std::vector<double>& out, const Layer& l, double fundamental, const Frame& fr) {
  const double base = (l.freq > 0 ? l.freq : l.ratio * fundamental) * std::pow(2.0, l.detune / 1200.0);
  std::vector<double> voices(fr.count, 0.0);
  for (int u = 0; u < l.unison; ++u) {
    const double cents = l.unison == 1 ? 0.0 : l.spread * (static_cast<double>(u) / (l.unison - 1) - 0.5);
    const double f = fr.Snap(base * std::pow(2.0, cents / 1200.0));
    // Spread the voices' starting phases so their peaks do not line up.
    const double phase = kTwoPi * std::fmod(u * 0.618033988749895, 1.0);
    if (l.wave == Wave::Fm)
      AddFmVoice(voices, l, f, phase, fr);
    else
      AddAdditiveVoice(voices, l, f, phase, fr);
  }
  const double scale = l.amp / std::sqrt(static_cast<double>(l.unison));
  for (int n = 0; n < fr.count; ++n) out[n] += voices[n] * scale;
}

void ShapeAndNormalise(std::vector<double>& mix, const Instrument& ins, const Frame& fr) {
  ApplyFilter(mix, FilterKind::Highpass, ins.highpass, 0.707, fr.rate);
  ApplyFilter(mix, FilterKind::Lowpass, ins.lowpass, 0.707, fr.rate);
  if (ins.drive > 0) {
    double peak = 0;
    for (double s : mix) peak = std::max(peak, std::abs(s));
    if (peak > 0)
      for (double& s : mix) s = std::tanh(ins.drive * s / peak);
  }
  if (fr.loopStart < 0) {
    // A squared ramp: a long fade sounds like a natural release.
    const int fade = std::min(fr.count, static_cast<int>(ins.fade * fr.rate));
    for (int i = 0; i < fade; ++i) {
      const double x = static_cast<double>(i) / fade;
      mix[fr.count - 1 - i] *= x * x;
    }
  }
  double peak = 0;
  for (double s : mix) peak = std::max(peak, std::abs(s));
  if (peak > 0)
    for (double& s : mix) s *= ins.gain / peak;
}

Frame FrameOf(const Instrument& ins, const std::string& file) {
  Frame fr;
  fr.rate = ins.rate;
  fr.count = std::max(1, static_cast<int>(std::lround(ins.length * ins.rate)));
  if (ins.loopStart >= 0) fr.loopStart = static_cast<int>(std::lround(ins.loopStart * ins.rate));
  if (fr.loopStart >= fr.count - 1) throw SongError(file, ins.line, "the loop of '" + ins.id + "' is empty");
  return fr;
}

double FundamentalOf(const Instrument& ins, const Frame& fr) {
  return ins.pitch >= 0 ? fr.Snap(NoteFrequency(ins.pitch)) : 0.0;
}

}  // namespace

double NoteFrequency(int note) { return 440.0 * std::pow(2.0, (note - 57) / 12.0); }

std::vector<float> Synthesize(const Instrument& ins, const std::string& file) {
  const Frame fr = FrameOf(ins, file);
  const double fundamental = FundamentalOf(ins, fr);
  std::vector<double> mix(fr.count, 0.0);
  for (size_t i = 0; i < ins.layers.size(); ++i) {
    const Layer& l = ins.layers[i];
    if (l.wave == Wave::Noise || l.wave == Wave::Dust)
      AddNoise(mix, l, SeedFor(ins, i), fr);
    else
      AddTonal(mix, l, fundamental, fr);
  }
  ShapeAndNormalise(mix, ins, fr);
  return std::vector<float>(mix.begin(), mix.end());
}

RenderedSample RenderInstrument(const Instrument& ins, const std::string& file) {
  const Frame fr = FrameOf(ins, file);
  RenderedSample out;
  const double c2spd = ins.pitch >= 0 ? ins.rate * kMiddleC / FundamentalOf(ins, fr) : ins.rate;
  if (std::lround(c2spd) < 1 || std::lround(c2spd) > 0xFFFF)
    throw SongError(file, ins.line,
                    "'" + ins.id + "' needs a C-4 rate of " + std::to_string(std::lround(c2spd)) +
                        ", above 65535: lower its rate or raise its pitch");
  out.c2spd = static_cast<uint32_t>(std::lround(c2spd));
  out.sixteenBit = ins.bits == 16;
  const double full = out.sixteenBit ? 32767.0 : 127.0;
  for (float s : Synthesize(ins, file)) {
    const long q = std::lround(s * full);
    out.pcm.push_back(static_cast<int16_t>(std::clamp(q, -static_cast<long>(full) - 1, static_cast<long>(full))));
  }
  if (fr.loopStart >= 0) {
    out.loop = true;
    out.loopStart = static_cast<uint32_t>(fr.loopStart);
    out.loopEnd = static_cast<uint32_t>(fr.count);
  }
  return out;
}

}  // namespace music
