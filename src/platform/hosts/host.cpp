// The start on a host: the environment settings, the host it names, the
// scripts and recordings, the frame limit, the signal handlers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/harness/recorder.h"
#include "platform/harness/script.h"
#include "platform/harness/sound_recording.h"
#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"

namespace platform {

HostSettings hostSettings;

namespace {

// The hosts this build has, by the name ZELTO_BACKEND gives them; the first
// is the one a run gets without it. A new host adds its line here, under
// the build option that compiles it.
struct HostChoice {
  const char* name;
  std::unique_ptr<Backend> (*make)();
};
constexpr HostChoice kHosts[] = {
#ifdef ZELTO_HOST_WEB
    {"web", MakeWebBackend},
#endif
#ifdef ZELTO_HOST_SDL
    {"sdl", MakeSdlBackend},
#endif
    {"headless", MakeHeadlessBackend},
    {"realtime-test", MakeRealTimeTestBackend},
};

std::string HostNames() {
  std::string names;
  for (const HostChoice& host : kHosts) names += (names.empty() ? "" : " or ") + std::string(host.name);
  return names;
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
  hostSettings.maxFrames = frames;
}

void ReadSoundSettings() {
  const char* sound = std::getenv("ZELTO_SOUND");
  settings.soundPresent = !(sound && std::strcmp(sound, "none") == 0);
  if (const char* path = std::getenv("ZELTO_AUDIO")) hostSettings.audioRecordPath = path;
}

bool ReadSwitch(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return false;
  if (std::strcmp(value, "1") == 0) return true;
  if (std::strcmp(value, "0") == 0) return false;
  FailStart(std::string(name) + " must be 1 or 0, not '" + value + "'");
}

void ReadWindowSettings() {
  hostSettings.startFullscreen = ReadSwitch("ZELTO_FULLSCREEN");
  hostSettings.integerScale = ReadSwitch("ZELTO_INTEGER_SCALE");
  hostSettings.vsync = ReadSwitch("ZELTO_VSYNC");
  hostSettings.windowScale = 0;
  const char* value = std::getenv("ZELTO_WINDOW_SCALE");
  if (!value) return;
  char* end = nullptr;
  const unsigned long scale = std::strtoul(value, &end, 10);
  if (end == value || *end != '\0' || scale < 1 || scale > 8)
    FailStart(std::string("ZELTO_WINDOW_SCALE must be a whole number from 1 to 8, not '") + value + "'");
  hostSettings.windowScale = static_cast<int>(scale);
}

// ZELTO_HOLD_CHECK: a held wait's pass changed the machine.
[[noreturn]] void StopOnBrokenHold(const std::string& what) {
  std::fflush(stdout);
  std::fprintf(stderr, "zelto: ZELTO_HOLD_CHECK: %s\n", what.c_str());
  std::exit(3);
}

// ZELTO_MAX_FRAMES: no run goes on for ever; a program that does not leave
// on the close request gets a second one ten seconds later.
void CloseAtFrameLimit() {
  const uint64_t maxFrames = hostSettings.maxFrames;
  if (machine.frameCounter == maxFrames || machine.frameCounter == maxFrames + 700) RequestClose();
  machine.frameLimitRetrace = machine.frameCounter < maxFrames         ? maxFrames
                              : machine.frameCounter < maxFrames + 700 ? maxFrames + 700
                                                                       : kNoRetrace;
}

}  // namespace

std::unique_ptr<Backend> MakeHost(const std::string& name) {
  for (const HostChoice& host : kHosts)
    if (name == host.name) return host.make();
  return nullptr;
}

void Start() {
  const char* mouse = std::getenv("ZELTO_MOUSE");
  settings.mousePresent = !(mouse && std::strcmp(mouse, "none") == 0);
  ReadXmsSetting();
  ReadMaxFramesSetting();
  ReadSoundSettings();
  ReadWindowSettings();
  settings.holdCheck = ReadSwitch("ZELTO_HOLD_CHECK");
  holdCheckFailed = StopOnBrokenHold;
  ResetMachine();

  const char* which = std::getenv("ZELTO_BACKEND");
  const std::string name = which ? which : kHosts[0].name;
  backend = MakeHost(name);
  if (!backend) FailStart("ZELTO_BACKEND must be " + HostNames() + ", not '" + name + "'");
  if (!hostSettings.audioRecordPath.empty()) RecordSoundTo(hostSettings.audioRecordPath);

  if (const char* path = std::getenv("ZELTO_SCRIPT")) {
    std::string error;
    if (!LoadScript(path, error)) FailStart(error);
  } else if (backend->Unattended()) {
    // Nothing will ever press a key in an unattended run without a script.
    RequestClose();
  }
  if (const char* path = std::getenv("ZELTO_RECORD"); path && backend->RealTime()) {
    std::string error;
    if (!StartRecording(path, error)) FailStart(error);
  }
  // After the script: a script's own close at the limit's frame comes first.
  if (hostSettings.maxFrames > 0) {
    machine.frameLimitRetrace = hostSettings.maxFrames;
    AddRetraceHook(RetraceEdge::Start, CloseAtFrameLimit);
  }
  InstallSignalHandlers();
}

}  // namespace platform
