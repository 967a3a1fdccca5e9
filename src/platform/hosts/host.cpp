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
#include "platform/hosts/settings.h"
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
  std::string error;
  if (!ReadSettings([](const char* name) { return static_cast<const char*>(std::getenv(name)); }, settings,
                    hostSettings, error))
    FailStart(error);
  ResetMachine();

  const std::string name = hostSettings.backendName.empty() ? kHosts[0].name : hostSettings.backendName;
  backend = MakeHost(name);
  if (!backend) FailStart("ZELTO_BACKEND must be " + HostNames() + ", not '" + name + "'");
  if (!hostSettings.audioRecordPath.empty()) RecordSoundTo(hostSettings.audioRecordPath);

  if (!hostSettings.scriptPath.empty()) {
    if (!LoadScript(hostSettings.scriptPath, error)) FailStart(error);
  } else if (!backend->RealTime()) {
    // Nothing will ever press a key in a headless run without a script.
    RequestClose();
  }
  if (!hostSettings.recordPath.empty() && backend->RealTime()) {
    if (!StartRecording(hostSettings.recordPath, error)) FailStart(error);
  }
  // After the script: a script's own close at the limit's frame comes first.
  if (hostSettings.maxFrames > 0) {
    machine.frameLimitRetrace = hostSettings.maxFrames;
    AddRetraceHook(RetraceEdge::Start, CloseAtFrameLimit);
  }
  InstallSignalHandlers();
}

}  // namespace platform
