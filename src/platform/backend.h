// The meeting point of the machine and a host. A host (hosts/: the SDL
// window, headless, the web page; a new host goes beside them) implements
// Backend; the
// machine calls it to sleep, to read the host's events, to show a frame and
// to open the sound device, and the host feeds its input into the machine
// through the functions below. Benchmarks that stand in for a host
// implement it too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/sound_device.h"

namespace platform {

struct Backend {
  virtual ~Backend() = default;
  virtual bool RealTime() const = 0;
  // No one at the keys and no device of the host's own: a played-out
  // script ends the run and the sound device renders in virtual time
  // (headless, and the real-time test host).
  virtual bool Unattended() const { return !RealTime(); }
  // Real time since Start (only meaningful when RealTime()).
  virtual Nanos Clock() = 0;
  virtual void SleepUntil(Nanos when) = 0;
  // Sleeps until `when` or until the host has input for the machine,
  // whichever comes first.
  virtual void IdleUntil(Nanos when) { SleepUntil(when); }
  // The longest the host lets a held program sleep in one IdleUntil: a
  // host with work of its own between waits (its sound to feed, a signal
  // to notice) is called again at least this often.
  virtual Nanos LongestHold() { return kSecond / 2; }
  // Reads host events into the machine (keys, mouse, window close).
  virtual void PumpEvents() = 0;
  // Shows the frame of the retrace that just ended, which the host composes
  // from the machine (TakeShownChange, ComposeChange). Called at a retrace
  // end, only while the program waits: an end that passed while the program
  // worked is shown as its next wait begins. It takes no frame.
  virtual void Present() = 0;
  virtual void StartTone(uint16_t hertz) = 0;
  virtual void StopTone() = 0;
  // The module player's output. A backend without a host device (headless)
  // has a virtual one that the machine fills at each retrace.
  virtual bool SoundDevicePresent() { return true; }
  virtual audio::Result OpenSound(const audio::OutputFormat&) { return {}; }
  virtual void CloseSound() {}
  // The processor time the calling thread has used (benchmarks of the
  // sound callback); 0 where the host cannot tell.
  virtual Nanos ThreadCpuTime() { return 0; }
  // A close request has come, the `requests`th of the run: a host ends
  // the process when the user will not wait for the way out.
  virtual void CloseRequested(int requests) { (void)requests; }
  // The program stopped on a fault and no terminal is there to say so: a
  // host with a screen shows `text` (what went wrong and what to do) to the
  // user before the process ends. `title` is a line of its own.
  virtual void ShowFailure(const std::string& title, const std::string& text) {
    (void)title;
    (void)text;
  }
};

// The host the machine runs on (null: none, as in a tool that only composes
// frames).
extern std::unique_ptr<Backend> backend;

// What a host feeds into the machine.
struct Keystroke {
  uint8_t character;  // 0 for an extended key
  uint8_t scanCode;
};
// A keystroke into the BIOS buffer (dropped when 15 are waiting).
void PushKeystroke(Keystroke key);
void SetPort60(uint8_t scanCode);
void SetMousePosition(int x, int y);  // clamped to the ranges
void SetMouseButton(int button, bool down);
// A window close, SIGINT or SIGTERM: from now on the program is made to
// leave as if Esc were held down.
void RequestClose();

}  // namespace platform
