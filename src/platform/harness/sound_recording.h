// ZELTO_AUDIO: what the sound device plays, written as a WAV file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sound_device.h"

namespace platform {

// From the next time the sound device opens, everything it plays goes into
// a PCM WAV file at `path` in the device's format; its sizes are written
// when the device closes. A file that cannot be written whole is reported
// on standard error and the process ends with kOutputLostExitCode.
void RecordSoundTo(const std::string& path);

// The most sample bytes a WAV file holds: its sizes are 32-bit, the RIFF
// size counting 36 bytes of header besides the samples; a whole number of
// sample frames of every format (1, 2 or 4 bytes), and even, as a RIFF chunk
// must be.
inline constexpr uint64_t kWavDataLimit = (0xFFFFFFFFull - 36) / 4 * 4;

// A PCM WAV file: samples go in as they come, the sizes are written at the
// end. At `limit` bytes of samples it takes no more: the file ends there,
// whole and valid. Every write is checked; after the first failure nothing
// more is written and Finish answers false.
class WavFile {
 public:
  ~WavFile();
  bool Open(const std::string& path, const audio::OutputFormat& format, uint64_t limit = kWavDataLimit);
  // Failed when the bytes could not be written (nothing more is then);
  // Full, once, when they did not all fit under the limit (the rest of the
  // run is dropped, and Whole answered from then on).
  enum class Appended { Whole, Failed, Full };
  Appended Append(const uint8_t* bytes, size_t count);
  // Writes the sizes and closes the file: true when all of it reached the
  // disk (a full disk may only tell at the close).
  bool Finish();
  bool IsOpen() const { return file_ != nullptr; }
  uint64_t DataBytes() const { return dataBytes_; }

 private:
  void Word(uint32_t value, int bytes);
  void Bytes(const char* text, size_t count);
  void WriteHeader();

  std::FILE* file_ = nullptr;
  audio::OutputFormat format_;
  uint64_t dataBytes_ = 0;
  uint64_t limit_ = kWavDataLimit;
  bool failed_ = false;
  bool full_ = false;
};

}  // namespace platform
