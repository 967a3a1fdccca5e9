// Inside the platform: what the hosts share. A host is a Backend (see
// platform/backend.h) in a folder of its own under hosts/, made by a
// function listed in MakeHost (host.cpp); the environment, the signals and
// the end of the process are the same for every host and live here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc_keys.h"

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
};
extern HostSettings hostSettings;

std::unique_ptr<Backend> MakeHeadlessBackend();
// The real-time hosts' rules (the hold, the input queue) on a virtual clock
// that jumps to whatever it is asked to sleep to: the end-to-end scripts
// run through it as through a window.
std::unique_ptr<Backend> MakeRealTimeTestBackend();
std::unique_ptr<Backend> MakeSdlBackend();  // in a build with the SDL host
std::unique_ptr<Backend> MakeWebBackend();  // in a browser build, the page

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

// The bands of a frame of frameHeight rows that a host sends on after
// `change`: the whole frame when it moved or changed whole, or when the host
// must draw everything anyway; the changed bands otherwise.
inline std::vector<RowBand> BandsToSend(const FrameChange& change, int frameHeight, bool everything) {
  if (everything || change.whole || change.moved != 0) return {{0, frameHeight}};
  return change.rows;
}

// SIGINT and SIGTERM become close requests: the handlers count them, and a
// host's PumpEvents hands them to the machine here.
void InstallSignalHandlers();
void TakeSignalRequests();

// The rule of every host: a second close request means the user will not
// wait for the way out, and the process ends at once with exit code 130,
// nothing of the program's shutdown run. `requests` counts the requests
// so far; a signal handler passes inSignalHandler, which skips the
// console's flush (not safe there).
void EndOnSecondCloseRequest(int requests, bool inSignalHandler = false);

}  // namespace platform
