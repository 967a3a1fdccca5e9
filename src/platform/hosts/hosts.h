// Inside the platform: what the hosts share. A host is a Host (see
// platform/host.h) in a folder of its own under hosts/, made by a
// function listed in MakeHost (host.cpp). The environment's settings for the
// hosts are read once here; the signals and the end of the process, the
// same for every host, are the operating system's services (system/).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/harness/video_recording.h"
#include "platform/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc_keys.h"
#include "platform/system/system.h"

namespace platform {

// What the environment asked of the host and the harness, read once by
// Start.
struct HostSettings {
  uint64_t maxFrames = 0;        // ZELTO_MAX_FRAMES (0: never)
  std::string audioRecordPath;   // ZELTO_AUDIO: a WAV file of what the sound device plays
  bool startFullscreen = false;  // ZELTO_FULLSCREEN=1: the window starts full screen
  bool integerScale = false;     // ZELTO_INTEGER_SCALE=1: whole multiples of the mode's size only
  int windowScale = 0;           // ZELTO_WINDOW_SCALE=N: a fixed window of N x 640x480 (0: resizable)
  bool vsync = false;            // ZELTO_VSYNC=1: present through a renderer on the display's refresh
  std::string scriptPath;        // ZELTO_SCRIPT: input to play
  std::string startPlace;        // ZELTO_PLACE: the place to open at ("corners/c--/2")
  std::string recordPath;        // ZELTO_RECORD: where the window's input is written down
  std::string hostName;          // ZELTO_HOST (empty: the build's first host)
  std::string videoPath;         // ZELTO_VIDEO: a video file of the session (.mkv, .mp4, .webm)
  VideoSettings video;           // ZELTO_VIDEO_SIZE, ZELTO_VIDEO_THREADS
};
extern HostSettings hostSettings;

std::unique_ptr<Host> MakeHeadlessHost();
// The real-time hosts' rules (the hold, the input queue) on a virtual clock
// that jumps to whatever it is asked to sleep to: the end-to-end scripts
// run through it as through a window.
std::unique_ptr<Host> MakeRealTimeTestHost();
std::unique_ptr<Host> MakeSdlHost();  // in a build with the SDL host
std::unique_ptr<Host> MakeWebHost();  // in a browser build, the page

// Keys whose character a host does not send as text (Esc, Enter, Tab,
// Backspace) and extended keys go into the keyboard buffer from the key
// event; printable characters arrive as text input, in the user's layout.
inline bool BufferedFromKeyEvent(const PcKey& key) {
  return key.extended || (key.character != 0 && key.character < 0x20);
}

// A release that follows its press within this many retrace starts waits
// until then: a press and release in one batch of events (a touchpad's
// tap, a tool's or WebDriver's click) would otherwise be gone before the
// program's loop read the mouse once. A human click lasts longer than that.
inline constexpr uint64_t kShortestPressFrames = 2;

}  // namespace platform
