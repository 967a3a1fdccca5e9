// Sample synthesis from an instrument recipe: additive waves (band-limited,
// with a moving harmonic lowpass), two-operator FM and filtered noise, each
// layer with its own envelope, mixed, shaped and quantised to PCM.
#pragma once

#include <cstdint>
#include <vector>

#include "song.h"

namespace music {

struct RenderedSample {
  std::vector<int16_t> pcm;  // -128..127 for 8-bit, full range for 16-bit
  bool sixteenBit = false;
  uint32_t c2spd = 0;  // playback rate that makes C-4 sound as C-4
  bool loop = false;
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
};

// Frequency in hertz of a note counted in semitones from C-0 (A-4 = 440).
double NoteFrequency(int note);

// The float signal of an instrument, peak-normalised to its gain. A looped
// instrument freezes its envelopes at the loop start and snaps every
// oscillator to a whole number of cycles per loop, so the loop is seamless.
// `file` names the composition in errors.
std::vector<float> Synthesize(const Instrument& ins, const std::string& file);

// Synthesize() quantised, with the loop points and the C-4 rate.
RenderedSample RenderInstrument(const Instrument& ins, const std::string& file);

}  // namespace music
