// The start on a host: the environment settings, the host it names, the
// scripts and recordings, the frame limit, the signal handlers.
#include <cerrno>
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
#include "platform/places.h"

namespace platform {

HostSettings hostSettings;

namespace {

// The hosts this build has, by the name ZELTO_HOST gives them; the first
// is the one a run gets without it. A new host adds its line here, under
// the build option that compiles it.
struct HostChoice {
  const char* name;
  std::unique_ptr<Host> (*make)();
};
constexpr HostChoice kHosts[] = {
#ifdef ZELTO_HOST_WEB
    {"web", MakeWebHost},
#endif
#ifdef ZELTO_HOST_SDL
    {"sdl", MakeSdlHost},
#endif
    {"headless", MakeHeadlessHost},
    {"realtime-test", MakeRealTimeTestHost},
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

void ReadVideoSettings() {
  if (const char* path = std::getenv("ZELTO_VIDEO")) {
    VideoKind kind;
    if (!VideoKindOf(path, kind))
      FailStart(std::string("ZELTO_VIDEO must name a .mkv, .mp4 or .webm file, not '") + path + "'");
    hostSettings.videoPath = path;
  }
  if (const char* size = std::getenv("ZELTO_VIDEO_SIZE")) {
    // 4:3 with even sides (the lossy codecs halve both), big enough for
    // every mode at a whole scale of at least one.
    const std::string text = size;
    const size_t x = text.find('x');
    uint64_t width = 0, height = 0;
    if (x == std::string::npos || !ParseWholeNumber(std::string_view(text).substr(0, x), 720, 3840, width) ||
        !ParseWholeNumber(std::string_view(text).substr(x + 1), 540, 2880, height) || width * 3 != height * 4 ||
        width % 8 != 0)
      FailStart(
          "ZELTO_VIDEO_SIZE must be a 4:3 size WIDTHxHEIGHT from 720x540 to 3840x2880 with the width a "
          "multiple of 8, not '" +
          text + "'");
    hostSettings.video.size = {static_cast<int>(width), static_cast<int>(height)};
  }
  if (const char* threads = std::getenv("ZELTO_VIDEO_THREADS")) {
    uint64_t count = 0;
    if (!ParseWholeNumber(threads, 0, 64, count))
      FailStart(std::string("ZELTO_VIDEO_THREADS must be a whole number from 0 to 64, not '") + threads + "'");
    hostSettings.video.threads = static_cast<int>(count);
  }
}

// ZELTO_VIDEO: the session from its start, written as it goes.
void StartVideoFile() {
#ifdef ZELTO_VIDEO
  const std::string& path = hostSettings.videoPath;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) FailStart("cannot write the video " + path);
  VideoKind kind = VideoKind::Lossless;
  VideoKindOf(path, kind);
  if (std::string error; !StartVideo(file, kind, hostSettings.video, error)) {
    std::remove(path.c_str());
    FailStart("no video " + path + ": " + error);
  }
#else
  FailStart("this build writes no videos (ZELTO_VIDEO)");
#endif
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

const std::string& StartPlace() { return hostSettings.startPlace; }

std::unique_ptr<Host> MakeHost(const std::string& name) {
  for (const HostChoice& host : kHosts)
    if (name == host.name) return host.make();
  return nullptr;
}

void Start() {
  std::string error;
  if (!ReadSettings([](const char* name) { return static_cast<const char*>(std::getenv(name)); }, settings,
                    hostSettings, error))
    FailStart(error);
  ReadVideoSettings();
  holdCheckFailed = StopOnBrokenHold;
  ResetMachine();

  const std::string name = hostSettings.hostName.empty() ? kHosts[0].name : hostSettings.hostName;
  host = MakeHost(name);
  if (!host) FailStart("ZELTO_HOST must be " + HostNames() + ", not '" + name + "'");
  if (!hostSettings.audioRecordPath.empty()) RecordSoundTo(hostSettings.audioRecordPath);
  if (!hostSettings.videoPath.empty()) StartVideoFile();

  if (!hostSettings.scriptPath.empty()) {
    if (!LoadScript(hostSettings.scriptPath, error)) FailStart(error);
  }
  if (!hostSettings.startPlace.empty()) {
    HoldScriptForStartPlace();
  } else if (hostSettings.scriptPath.empty() && host->Unattended()) {
    // Nothing will ever press a key in an unattended run without a script.
    RequestClose();
  }
  if (!hostSettings.recordPath.empty() && host->RealTime()) {
    if (!StartRecording(hostSettings.recordPath, error)) FailStart(error);
  }
#ifdef ZELTO_VIDEO
  // A video the window's key records keeps the session's input beside it.
  if (host->RealTime()) KeepRecordingInMemory();
#endif
  // After the script: a script's own close at the limit's frame comes first.
  if (hostSettings.maxFrames > 0) {
    machine.frameLimitRetrace = hostSettings.maxFrames;
    AddRetraceHook(RetraceEdge::Start, CloseAtFrameLimit);
  }
  InstallSignalHandlers();
}

}  // namespace platform
