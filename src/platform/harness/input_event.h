// One input event as a script or a real-time host names it, and how it
// sets the machine. A headless script sets the machine at once; a
// real-time host takes its own events and a script's through its input
// queue and press rule (hosts/host_input.h), which sets `route` here.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct InputEvent {
  enum class Kind : uint8_t { KeyDown, KeyUp, Text, Move, Button, Close };
  Kind kind = Kind::Close;
  uint8_t makeCode = 0;   // KeyDown, KeyUp: the key's make code
  uint8_t character = 0;  // KeyDown: the keystroke's character (0 for an extended key)
  bool buffered = false;  // KeyDown: its keystroke goes into the keyboard buffer
  int x = 0, y = 0;       // Move: the driver's pixels
  int button = 0;         // Button: 0 left, 1 right
  bool down = false;      // Button
  std::string text;       // Text: code page 866 characters for the buffer
  std::string record;     // the script command that replays it, "" for none
};

InputEvent KeyDownEvent(uint8_t makeCode, uint8_t character, bool buffered, std::string record = {});
InputEvent KeyUpEvent(uint8_t makeCode, std::string record = {});
InputEvent ButtonEvent(int button, bool down);
InputEvent MoveEvent(int x, int y);
InputEvent TextEvent(std::string text, std::string record = {});

// Sets the machine as the event says, at once.
void ApplyInput(const InputEvent& event);

// Where a script's input goes at the retrace start its command runs at:
// null, into the machine at once; a real-time host sets its queue here.
extern void (*scriptInputRoute)(const InputEvent& event);

}  // namespace platform
