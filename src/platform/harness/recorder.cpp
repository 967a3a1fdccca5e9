// ZELTO_RECORD: what the user does in the window, written down as a script
// for the headless backend. A command seen while the display was at retrace
// c is replayed at retrace c + 1, where the script's first commands run.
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
  size_t keptWritten = 0;                       // of which the file holds this much
  uint64_t lastFrame = 0;
  bool moveWaiting = false;
  int moveX = 0, moveY = 0;
  int lastX = -1, lastY = -1;
};

Recorder recorder;

// A command of frame `frame`, after the wait that gets there.
void WriteLine(const std::string& command, uint64_t frame) {
  if (frame > recorder.lastFrame) {
    recorder.kept += "wait " + std::to_string(frame - recorder.lastFrame) + "\n";
    recorder.lastFrame = frame;
  }
  recorder.kept += command + "\n";
  if (!recorder.file) return;
  // The file holds every line as it comes, so a session cut short keeps it.
  const size_t written = recorder.keptWritten;
  std::fwrite(recorder.kept.data() + written, 1, recorder.kept.size() - written, recorder.file.get());
  recorder.keptWritten = recorder.kept.size();
  std::fflush(recorder.file.get());
}

void WriteWaitingMove(uint64_t frame) {
  if (!recorder.moveWaiting) return;
  recorder.moveWaiting = false;
  if (recorder.moveX == recorder.lastX && recorder.moveY == recorder.lastY) return;
  recorder.lastX = recorder.moveX;
  recorder.lastY = recorder.moveY;
  WriteLine("move " + std::to_string(recorder.moveX) + " " + std::to_string(recorder.moveY), frame);
}

// At each retrace start, the new frame already counted: the last move of
// the frame that has just ended.
void FlushRecording() {
  if (Recording()) WriteWaitingMove(machine.frameCounter - 1);
}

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
  recorder.active = true;
  AddRetraceHook(RetraceEdge::Start, FlushRecording);
  return true;
}

void KeepRecordingInMemory() {
  if (Recording()) return;
  recorder = Recorder{};
  recorder.active = true;
  AddRetraceHook(RetraceEdge::Start, FlushRecording);
}

const std::string& RecordedScript() { return recorder.kept; }

bool Recording() { return recorder.active; }

void RecordCommand(const std::string& command) {
  if (!Recording()) return;
  WriteWaitingMove(machine.frameCounter);  // the pointer got there before the button or key
  WriteLine(command, machine.frameCounter);
}

void RecordMouseMove(int x, int y) {
  if (!Recording()) return;
  recorder.moveWaiting = true;
  recorder.moveX = x;
  recorder.moveY = y;
}

}  // namespace platform
