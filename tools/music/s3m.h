// Scream Tracker 3 module model and its writer.
//
// The model holds exactly what goes into the file: one sample per
// instrument slot, 64-row patterns over up to 16 PCM channels, and the order
// list. WriteS3m() lays it out the way Scream Tracker 3.20 does: the 96-byte
// "SCRM" header, the order list, parapointers (file offset / 16) to the
// instrument headers and patterns, the default panning table, then every
// block aligned to 16 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace music {

inline constexpr int kRowsPerPattern = 64;
inline constexpr int kMaxChannels = 16;  // 8 left and 8 right PCM channels
inline constexpr int kMaxSampleBytes = 64000;

inline constexpr uint8_t kNoNote = 255;
inline constexpr uint8_t kNoteCut = 254;  // "^^" in the tracker
inline constexpr int kNoVolume = -1;

// One channel at one row. note is octave << 4 | semitone (C-4 = 0x40).
struct S3mCell {
  uint8_t note = kNoNote;
  uint8_t instrument = 0;  // 1-based; 0 = none
  int volume = kNoVolume;  // 0..64
  uint8_t command = 0;     // 1 = A ... 26 = Z; 0 = none
  uint8_t info = 0;

  bool Empty() const { return note == kNoNote && instrument == 0 && volume == kNoVolume && command == 0; }
};

struct S3mPattern {
  std::array<std::array<S3mCell, kMaxChannels>, kRowsPerPattern> rows{};
};

struct S3mSample {
  std::string name;       // shown by trackers; at most 27 characters
  std::string dosName;    // 8.3 file name; at most 12 characters
  uint8_t volume = 64;    // default volume 0..64
  uint32_t c2spd = 8363;  // playback rate of C-4
  bool sixteenBit = false;
  // Signed PCM in the sample's own resolution: -128..127 for 8-bit,
  // -32768..32767 for 16-bit. Stored unsigned in the file.
  std::vector<int16_t> pcm;
  bool loop = false;
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;  // exclusive
};

struct S3mModule {
  std::string title;  // at most 27 characters
  uint8_t globalVolume = 64;
  uint8_t initialSpeed = 6;
  uint8_t initialTempo = 125;
  uint8_t mixVolume = 48;  // master (mixing) volume 16..127
  bool stereo = true;
  int channels = 0;
  std::array<uint8_t, kMaxChannels> pan{};  // 0 (left) .. 15 (right)
  std::vector<uint8_t> orders;              // pattern numbers, in play order
  std::vector<S3mSample> samples;
  std::vector<S3mPattern> patterns;
};

// Command number of an effect letter ('A' -> 1 ... 'Z' -> 26).
inline uint8_t EffectCommand(char letter) { return static_cast<uint8_t>(letter - 'A' + 1); }

// The packed form of one pattern, length word included. Throws
// std::invalid_argument on a cell that does not fit the format.
std::vector<uint8_t> PackPattern(const S3mPattern& pattern, int channels);

// The whole module file. Throws std::invalid_argument when the module breaks
// a limit of the format (channel counts, name lengths, sample sizes, ...).
std::vector<uint8_t> WriteS3m(const S3mModule& module);

}  // namespace music
