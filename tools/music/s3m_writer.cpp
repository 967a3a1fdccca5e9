#include "s3m.h"

#include <stdexcept>

namespace music {
namespace {

constexpr int kHeaderSize = 0x60;
constexpr int kInstrumentHeaderSize = 0x50;
constexpr uint16_t kTrackerVersion = 0x1320;  // Scream Tracker 3.20
constexpr uint16_t kUnsignedSamples = 2;
constexpr uint8_t kPanTableFollows = 0xFC;
constexpr uint8_t kChannelUnused = 255;
constexpr uint8_t kPanValid = 0x20;
constexpr uint8_t kOrderEnd = 255;
constexpr size_t kMaxParagraph = 0xFFFF;  // parapointers are 16-bit words

constexpr uint8_t kHasNoteAndInstrument = 0x20;
constexpr uint8_t kHasVolume = 0x40;
constexpr uint8_t kHasEffect = 0x80;

void Fail(const std::string& what) { throw std::invalid_argument(what); }

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  Put16(out, at, value & 0xFFFF);
  Put16(out, at + 2, value >> 16);
}

void PutText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t field) {
  for (size_t i = 0; i < text.size() && i < field; ++i) out[at + i] = static_cast<uint8_t>(text[i]);
}

void AlignTo16(std::vector<uint8_t>& out) {
  while (out.size() % 16 != 0) out.push_back(0);
}

// Aligns the file end and returns its parapointer.
uint16_t ParagraphHere(std::vector<uint8_t>& out, const char* what) {
  AlignTo16(out);
  const size_t paragraph = out.size() / 16;
  if (paragraph > kMaxParagraph) Fail(std::string(what) + " lies beyond the 1 MiB a parapointer reaches");
  return static_cast<uint16_t>(paragraph);
}

void CheckCell(const S3mCell& cell) {
  const bool isNote = cell.note != kNoNote && cell.note != kNoteCut;
  if (isNote && ((cell.note & 0x0F) > 11 || (cell.note >> 4) > 7)) Fail("note byte out of range");
  if (cell.volume != kNoVolume && (cell.volume < 0 || cell.volume > 64)) Fail("volume out of range 0..64");
  if (cell.command > 26) Fail("effect command out of range");
}

void CheckModule(const S3mModule& module) {
  if (module.title.size() > 27) Fail("song title longer than 27 characters");
  if (module.channels < 1 || module.channels > kMaxChannels) Fail("channel count must be 1..16");
  if (module.orders.empty()) Fail("empty order list");
  if (module.orders.size() > 254) Fail("more than 254 orders");
  if (module.patterns.empty() || module.patterns.size() > 100) Fail("pattern count must be 1..100");
  if (module.samples.size() > 99) Fail("more than 99 instruments");
  if (module.globalVolume > 64) Fail("global volume above 64");
  if (module.mixVolume < 16 || module.mixVolume > 127) Fail("mixing volume must be 16..127");
  for (uint8_t order : module.orders)
    if (order >= module.patterns.size()) Fail("order refers to a missing pattern");
  for (int c = 0; c < module.channels; ++c)
    if (module.pan[c] > 15) Fail("pan position above 15");
  for (const S3mSample& s : module.samples) {
    if (s.name.size() > 27) Fail("sample name longer than 27 characters: " + s.name);
    if (s.dosName.size() > 12) Fail("DOS file name longer than 12 characters: " + s.dosName);
    if (s.volume > 64) Fail("sample volume above 64: " + s.name);
    if (s.c2spd == 0 || s.c2spd > 0xFFFF) Fail("C-4 rate out of range: " + s.name);
    if (s.pcm.size() * (s.sixteenBit ? 2 : 1) > kMaxSampleBytes) Fail("sample longer than 64000 bytes: " + s.name);
    if (s.loop && (s.loopStart >= s.loopEnd || s.loopEnd > s.pcm.size())) Fail("bad loop: " + s.name);
  }
}

// Scream Tracker's channel settings: L1..L8 are 0..7, R1..R8 are 8..15.
// Each channel takes the next free slot on the side its pan points to.
std::array<uint8_t, 32> ChannelSettings(const S3mModule& module) {
  std::array<uint8_t, 32> settings;
  settings.fill(kChannelUnused);
  int left = 0;
  int right = 0;
  for (int c = 0; c < module.channels; ++c) {
    const bool onRight = module.pan[c] >= 8;
    int& used = onRight ? right : left;
    if (used == 8) Fail(std::string("more than 8 channels panned to the ") + (onRight ? "right" : "left"));
    settings[c] = static_cast<uint8_t>((onRight ? 8 : 0) + used++);
  }
  return settings;
}

void WriteHeader(std::vector<uint8_t>& out, const S3mModule& module, size_t orderCount) {
  out.assign(kHeaderSize, 0);
  PutText(out, 0x00, module.title, 28);
  out[0x1C] = 0x1A;
  out[0x1D] = 16;  // file type: Scream Tracker 3 module
  Put16(out, 0x20, static_cast<uint32_t>(orderCount));
  Put16(out, 0x22, static_cast<uint32_t>(module.samples.size()));
  Put16(out, 0x24, static_cast<uint32_t>(module.patterns.size()));
  Put16(out, 0x26, 0);  // flags
  Put16(out, 0x28, kTrackerVersion);
  Put16(out, 0x2A, kUnsignedSamples);
  PutText(out, 0x2C, "SCRM", 4);
  out[0x30] = module.globalVolume;
  out[0x31] = module.initialSpeed;
  out[0x32] = module.initialTempo;
  out[0x33] = static_cast<uint8_t>(module.mixVolume | (module.stereo ? 0x80 : 0));
  out[0x34] = 16;  // GUS click removal channels, as Scream Tracker writes it
  out[0x35] = kPanTableFollows;
  const auto settings = ChannelSettings(module);
  for (size_t c = 0; c < settings.size(); ++c) out[0x40 + c] = settings[c];
}

void WriteInstrumentHeader(std::vector<uint8_t>& out, size_t at, const S3mSample& s, uint32_t dataParagraph) {
  out[at] = 1;  // PCM sample
  PutText(out, at + 0x01, s.dosName, 12);
  out[at + 0x0D] = static_cast<uint8_t>(dataParagraph >> 16);
  Put16(out, at + 0x0E, dataParagraph & 0xFFFF);
  Put32(out, at + 0x10, static_cast<uint32_t>(s.pcm.size()));
  Put32(out, at + 0x14, s.loop ? s.loopStart : 0);
  Put32(out, at + 0x18, s.loop ? s.loopEnd : 0);
  out[at + 0x1C] = s.volume;
  out[at + 0x1E] = 0;  // not packed
  out[at + 0x1F] = static_cast<uint8_t>((s.loop ? 1 : 0) | (s.sixteenBit ? 4 : 0));
  Put32(out, at + 0x20, s.c2spd);
  // The "GUS address" word: saved with the Sound Blaster driver loaded,
  // Scream Tracker writes 1 for every sample that holds data and 0 for an
  // empty slot. Players tell a file of the tracker's own by it.
  Put16(out, at + 0x28, s.pcm.empty() ? 0 : 1);
  PutText(out, at + 0x30, s.name, 28);
  PutText(out, at + 0x4C, "SCRS", 4);
}

void AppendSampleData(std::vector<uint8_t>& out, const S3mSample& s) {
  for (int16_t v : s.pcm) {
    if (s.sixteenBit) {
      const uint16_t u = static_cast<uint16_t>(v + 32768);
      out.push_back(static_cast<uint8_t>(u));
      out.push_back(static_cast<uint8_t>(u >> 8));
    } else {
      if (v < -128 || v > 127) Fail("8-bit sample value out of range: " + s.name);
      out.push_back(static_cast<uint8_t>(v + 128));
    }
  }
}

}  // namespace

std::vector<uint8_t> PackPattern(const S3mPattern& pattern, int channels) {
  if (channels < 1 || channels > kMaxChannels) Fail("channel count must be 1..16");
  std::vector<uint8_t> out(2, 0);
  for (const auto& row : pattern.rows) {
    for (int c = 0; c < channels; ++c) {
      const S3mCell& cell = row[c];
      if (cell.Empty()) continue;
      CheckCell(cell);
      const bool noteOrInstrument = cell.note != kNoNote || cell.instrument != 0;
      uint8_t what = static_cast<uint8_t>(c);
      if (noteOrInstrument) what |= kHasNoteAndInstrument;
      if (cell.volume != kNoVolume) what |= kHasVolume;
      if (cell.command != 0) what |= kHasEffect;
      out.push_back(what);
      if (noteOrInstrument) {
        out.push_back(cell.note);
        out.push_back(cell.instrument);
      }
      if (cell.volume != kNoVolume) out.push_back(static_cast<uint8_t>(cell.volume));
      if (cell.command != 0) {
        out.push_back(cell.command);
        out.push_back(cell.info);
      }
    }
    out.push_back(0);  // end of row
  }
  Put16(out, 0, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<uint8_t> WriteS3m(const S3mModule& module) {
  CheckModule(module);
  for (const S3mPattern& p : module.patterns)
    for (const auto& row : p.rows)
      for (int c = module.channels; c < kMaxChannels; ++c)
        if (!row[c].Empty()) Fail("note in a channel beyond the channel count");

  // Scream Tracker keeps the order count even and ends the song with 255.
  std::vector<uint8_t> orders = module.orders;
  orders.push_back(kOrderEnd);
  if (orders.size() % 2 != 0) orders.push_back(kOrderEnd);

  std::vector<uint8_t> out;
  WriteHeader(out, module, orders.size());
  out.insert(out.end(), orders.begin(), orders.end());
  const size_t instrumentPointers = out.size();
  out.resize(out.size() + 2 * module.samples.size(), 0);
  const size_t patternPointers = out.size();
  out.resize(out.size() + 2 * module.patterns.size(), 0);
  for (int c = 0; c < 32; ++c) out.push_back(c < module.channels ? static_cast<uint8_t>(kPanValid | module.pan[c]) : 0);

  std::vector<size_t> headerAt;
  for (size_t i = 0; i < module.samples.size(); ++i) {
    Put16(out, instrumentPointers + 2 * i, ParagraphHere(out, "an instrument header"));
    headerAt.push_back(out.size());
    out.resize(out.size() + kInstrumentHeaderSize, 0);
  }
  for (size_t i = 0; i < module.patterns.size(); ++i) {
    Put16(out, patternPointers + 2 * i, ParagraphHere(out, "a pattern"));
    const std::vector<uint8_t> packed = PackPattern(module.patterns[i], module.channels);
    out.insert(out.end(), packed.begin(), packed.end());
  }
  for (size_t i = 0; i < module.samples.size(); ++i) {
    const uint16_t paragraph = ParagraphHere(out, "sample data");
    WriteInstrumentHeader(out, headerAt[i], module.samples[i], paragraph);
    AppendSampleData(out, module.samples[i]);
  }
  AlignTo16(out);
  return out;
}

}  // namespace music
