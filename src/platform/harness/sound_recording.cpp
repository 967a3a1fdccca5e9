// The WAV recording of the sound device, listening to what it plays.
#include "platform/harness/sound_recording.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/machine/machine.h"

namespace platform {

WavFile::~WavFile() {
  if (file_) std::fclose(file_);
}

bool WavFile::Open(const std::string& path, const audio::OutputFormat& format, uint64_t limit) {
  if (file_) std::fclose(file_);
  file_ = std::fopen(path.c_str(), "wb");
  format_ = format;
  dataBytes_ = 0;
  limit_ = limit;
  failed_ = file_ == nullptr;
  full_ = false;
  if (failed_) return false;
  WriteHeader();
  return !failed_;
}

WavFile::Appended WavFile::Append(const uint8_t* bytes, size_t count) {
  if (!file_ || failed_) return Appended::Failed;
  if (full_) return Appended::Whole;  // told once; the rest of the run is dropped
  const size_t room = static_cast<size_t>(std::min<uint64_t>(count, limit_ - dataBytes_));
  if (room > 0 && std::fwrite(bytes, 1, room, file_) != room) failed_ = true;
  if (failed_) return Appended::Failed;
  dataBytes_ += room;
  if (room < count) {
    full_ = true;
    return Appended::Full;
  }
  return Appended::Whole;
}

bool WavFile::Finish() {
  if (!file_) return false;
  if (!failed_ && std::fseek(file_, 0, SEEK_SET) != 0) failed_ = true;
  if (!failed_) WriteHeader();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

void WavFile::Bytes(const char* text, size_t count) {
  if (!failed_ && std::fwrite(text, 1, count, file_) != count) failed_ = true;
}

void WavFile::Word(uint32_t value, int bytes) {
  char little[4];
  for (int i = 0; i < bytes; ++i) little[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  Bytes(little, static_cast<size_t>(bytes));
}

void WavFile::WriteHeader() {
  const uint32_t channels = format_.stereo ? 2 : 1;
  const uint32_t bits = format_.sixteenBit ? 16 : 8;
  const uint32_t blockAlign = channels * bits / 8;
  const auto data = static_cast<uint32_t>(dataBytes_);  // at most kWavDataLimit
  Bytes("RIFF", 4);
  Word(36 + data, 4);
  Bytes("WAVEfmt ", 8);
  Word(16, 4);
  Word(1, 2);  // PCM
  Word(channels, 2);
  Word(format_.rate, 4);
  Word(format_.rate * blockAlign, 4);
  Word(blockAlign, 2);
  Word(bits, 2);
  Bytes("data", 4);
  Word(data, 4);
}

namespace {

std::string recordingPath;
WavFile recording;
bool told = false;  // the failure was said once

void Lost(const char* what) {
  if (!told) std::fprintf(stderr, "zelto: %s %s: %s\n", what, recordingPath.c_str(), std::strerror(errno));
  told = true;
  NoteOutputLost();
}

void Opened(const audio::OutputFormat& format) {
  if (!recording.Open(recordingPath, format)) Lost("cannot write the sound recording");
}

void Played(const uint8_t* bytes, size_t count) {
  if (!recording.IsOpen()) return;
  switch (recording.Append(bytes, count)) {
    case WavFile::Appended::Whole: break;
    case WavFile::Appended::Failed: Lost("the sound recording could not be written whole to"); break;
    case WavFile::Appended::Full:
      std::fprintf(stderr, "zelto: the sound recording %s reached the 4 GiB a WAV file can hold and ends there\n",
                   recordingPath.c_str());
      break;
  }
}

void Closed() {
  if (recording.IsOpen() && !recording.Finish()) Lost("the sound recording could not be written whole to");
}

constexpr SoundListener kWavListener{Opened, Played, Closed};

}  // namespace

void RecordSoundTo(const std::string& path) {
  recordingPath = path;
  AddSoundListener(&kWavListener);
}

}  // namespace platform
