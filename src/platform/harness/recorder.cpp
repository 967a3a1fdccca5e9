// ZELTO_RECORD: what the user does in a real-time host, written down as a
// script for the headless host. An input taken in at the start of
// retrace c is written after the wait that brings the script to retrace c,
// where the replay runs it before the program's next pass, as the live run
// took it. Without a file the window keeps the same script in memory, so
// that a video it records can be made again headless.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/harness/recorder.h"

#include "platform/machine/machine.h"

namespace platform {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

struct Recorder {
  bool active = false;
  std::unique_ptr<std::FILE, FileCloser> file;  // none: kept in memory only
  std::string kept;                             // every command line so far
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
  std::fprintf(recorder.file.get(), "# recorded by zelto: replay with ZELTO_HOST=headless ZELTO_SCRIPT=%s\n",
               path.c_str());
  recorder.active = true;
  return true;
}

void KeepRecordingInMemory() {
  if (Recording()) return;
  recorder = Recorder{};
  recorder.active = true;
}

const std::string& RecordedScript() { return recorder.kept; }

bool Recording() { return recorder.active; }

void RecordInput(const std::string& command) {
  if (!Recording()) return;
  std::string lines;
  const uint64_t frame = machine.frameCounter;
  if (frame > recorder.lastFrame) {
    lines = "wait " + std::to_string(frame - recorder.lastFrame) + "\n";
    recorder.lastFrame = frame;
  }
  lines += command + "\n";
  recorder.kept += lines;
  if (!recorder.file) return;
  // The file holds every line as it comes, so a session cut short keeps it.
  std::fwrite(lines.data(), 1, lines.size(), recorder.file.get());
  std::fflush(recorder.file.get());
}

}  // namespace platform
