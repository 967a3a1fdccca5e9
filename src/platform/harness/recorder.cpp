// ZELTO_RECORD: what the user does in a real-time host, written down as a
// script for the headless backend. An input taken in at the start of
// retrace c is written after the wait that brings the script to retrace c,
// where the replay runs it before the program's next pass, as the live run
// took it.
#include <cstdio>
#include <memory>

#include "platform/harness/recorder.h"

#include "platform/machine/machine.h"

namespace platform {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct Recorder {
  std::unique_ptr<std::FILE, FileCloser> file;
  // The retrace the script has got to: its first commands run at the
  // first retrace's start.
  uint64_t lastFrame = 1;
};

Recorder recorder;

}  // namespace

bool StartRecording(const std::string& path, std::string& error) {
  recorder = Recorder{};
  recorder.file.reset(std::fopen(path.c_str(), "w"));
  if (!recorder.file) {
    error = "cannot write the recording " + path;
    return false;
  }
  std::fprintf(recorder.file.get(), "# recorded by zelto: replay with ZELTO_BACKEND=headless ZELTO_SCRIPT=%s\n",
               path.c_str());
  return true;
}

bool Recording() { return recorder.file != nullptr; }

void RecordInput(const std::string& command) {
  if (!Recording()) return;
  const uint64_t frame = machine.frameCounter;
  if (frame > recorder.lastFrame) {
    std::fprintf(recorder.file.get(), "wait %llu\n", static_cast<unsigned long long>(frame - recorder.lastFrame));
    recorder.lastFrame = frame;
  }
  std::fprintf(recorder.file.get(), "%s\n", command.c_str());
  std::fflush(recorder.file.get());
}

}  // namespace platform
