// Start and end of the process: the command line, the environment settings,
// the backend, the signal handlers.
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace platform {

namespace {

std::vector<std::string> parameters;  // code page 866

volatile std::sig_atomic_t signalRequests = 0;
int signalsSeen = 0;

void OnSignal(int) {
  // A second request ends at once.
  signalRequests = signalRequests + 1;
  if (signalRequests >= 2) _exit(130);
}

[[noreturn]] void FailStart(const std::string& message) {
  std::fprintf(stderr, "zelto: %s\n", message.c_str());
  std::exit(2);
}

void ReadXmsSetting() {
  const char* value = std::getenv("ZELTO_XMS_KB");
  if (!value) return;
  if (std::strcmp(value, "none") == 0) {
    settings.xmsPresent = false;
    return;
  }
  char* end = nullptr;
  const unsigned long kb = std::strtoul(value, &end, 10);
  if (end == value || *end != '\0' || kb > 0xFFFF)
    FailStart(std::string("ZELTO_XMS_KB must be a number of KB up to 65535 or none, not '") + value + "'");
  settings.xmsReportedKb = static_cast<uint32_t>(kb);
}

void ReadMaxFramesSetting() {
  const char* value = std::getenv("ZELTO_MAX_FRAMES");
  if (!value) return;
  char* end = nullptr;
  const unsigned long long frames = std::strtoull(value, &end, 10);
  if (end == value || *end != '\0' || frames == 0)
    FailStart(std::string("ZELTO_MAX_FRAMES must be a positive number of frames, not '") + value + "'");
  settings.maxFrames = frames;
}

void ReadSoundSettings() {
  const char* sound = std::getenv("ZELTO_SOUND");
  settings.soundPresent = !(sound && std::strcmp(sound, "none") == 0);
  if (const char* path = std::getenv("ZELTO_AUDIO")) settings.audioRecordPath = path;
}

bool ReadSwitch(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return false;
  if (std::strcmp(value, "1") == 0) return true;
  if (std::strcmp(value, "0") == 0) return false;
  FailStart(std::string(name) + " must be 1 or 0, not '" + value + "'");
}

void ReadWindowSettings() {
  settings.startFullscreen = ReadSwitch("ZELTO_FULLSCREEN");
  settings.integerScale = ReadSwitch("ZELTO_INTEGER_SCALE");
  settings.vsync = ReadSwitch("ZELTO_VSYNC");
  settings.windowScale = 0;
  const char* value = std::getenv("ZELTO_WINDOW_SCALE");
  if (!value) return;
  char* end = nullptr;
  const unsigned long scale = std::strtoul(value, &end, 10);
  if (end == value || *end != '\0' || scale < 1 || scale > 8)
    FailStart(std::string("ZELTO_WINDOW_SCALE must be a whole number from 1 to 8, not '") + value + "'");
  settings.windowScale = static_cast<int>(scale);
}

}  // namespace

void TakeSignalRequests() {
  while (signalsSeen < signalRequests) {
    ++signalsSeen;
    RequestClose();
  }
}

void KeepCommandLine(int argc, const char* const* argv) {
  parameters.clear();
  // The terminal hands over UTF-8; the program reads code page 866.
  for (int i = 1; i < argc; ++i) parameters.push_back(Utf8ToCp866(argv[i]));
}

int ParameterCount() { return static_cast<int>(parameters.size()); }

std::string Parameter(int number) {
  if (number < 1 || number > ParameterCount()) return {};
  return parameters[number - 1];
}

void Start() {
  const char* mouse = std::getenv("ZELTO_MOUSE");
  settings.mousePresent = !(mouse && std::strcmp(mouse, "none") == 0);
  ReadXmsSetting();
  ReadMaxFramesSetting();
  ReadSoundSettings();
  ReadWindowSettings();
  ResetMachine();

  const char* which = std::getenv("ZELTO_BACKEND");
  const std::string name = which ? which : "sdl";
  if (name == "headless")
    backend = MakeHeadlessBackend();
  else if (name == "sdl")
    backend = MakeSdlBackend();
  else
    FailStart("ZELTO_BACKEND must be sdl or headless, not '" + name + "'");

  if (const char* path = std::getenv("ZELTO_SCRIPT")) {
    std::string error;
    if (!LoadScript(path, error)) FailStart(error);
  } else if (!backend->RealTime()) {
    // Nothing will ever press a key in a headless run without a script.
    RequestClose();
  }
  if (const char* path = std::getenv("ZELTO_RECORD"); path && backend->RealTime()) {
    std::string error;
    if (!StartRecording(path, error)) FailStart(error);
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

void (*processEndStop)(int code) = nullptr;

void ExitProcess(int code) {
  std::fflush(stdout);
  audio::Close();  // finishes a recording of the sound device
  if (processEndStop != nullptr) processEndStop(code);
  backend.reset();  // closes the window and the audio device
  std::exit(code);
}

}  // namespace platform
