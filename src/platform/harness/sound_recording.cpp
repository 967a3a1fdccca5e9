// The WAV recording of the sound device, listening to what it plays.
#include "platform/harness/sound_recording.h"

#include <algorithm>
#include <cstdio>

#include "platform/machine/machine.h"

namespace platform {

namespace {

// A PCM WAV file of what the device plays; its sizes are written when it is
// finished.
class WavRecorder {
 public:
  bool Start(const std::string& path, const audio::OutputFormat& format) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    format_ = format;
    dataBytes_ = 0;
    WriteHeader();
    return true;
  }
  void Append(const uint8_t* bytes, size_t count) {
    if (!file_) return;
    std::fwrite(bytes, 1, count, file_);
    dataBytes_ += count;
  }
  void Finish() {
    if (!file_) return;
    std::fseek(file_, 0, SEEK_SET);
    WriteHeader();
    std::fclose(file_);
    file_ = nullptr;
  }

 private:
  void Word(uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file_);
  }
  void WriteHeader() {
    const uint32_t channels = format_.stereo ? 2 : 1;
    const uint32_t bits = format_.sixteenBit ? 16 : 8;
    const uint32_t blockAlign = channels * bits / 8;
    const auto data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFFFu - 36));
    std::fwrite("RIFF", 1, 4, file_);
    Word(36 + data, 4);
    std::fwrite("WAVEfmt ", 1, 8, file_);
    Word(16, 4);
    Word(1, 2);  // PCM
    Word(channels, 2);
    Word(format_.rate, 4);
    Word(format_.rate * blockAlign, 4);
    Word(blockAlign, 2);
    Word(bits, 2);
    std::fwrite("data", 1, 4, file_);
    Word(data, 4);
  }

  std::FILE* file_ = nullptr;
  audio::OutputFormat format_;
  uint64_t dataBytes_ = 0;
};

std::string recordingPath;
WavRecorder recorder;

void Opened(const audio::OutputFormat& format) {
  if (!recorder.Start(recordingPath, format)) std::fprintf(stderr, "zelto: cannot write %s\n", recordingPath.c_str());
}
void Played(const uint8_t* bytes, size_t count) { recorder.Append(bytes, count); }
void Closed() { recorder.Finish(); }

constexpr SoundListener kWavListener{Opened, Played, Closed};

}  // namespace

void RecordSoundTo(const std::string& path) {
  recordingPath = path;
  AddSoundListener(&kWavListener);
}

}  // namespace platform
