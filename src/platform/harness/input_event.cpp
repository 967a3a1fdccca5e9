// Input events (input_event.h).
#include "platform/harness/input_event.h"

#include "platform/machine/machine.h"

namespace platform {

// Tested at each scripted input, so a change of route takes effect from the next command.
void (*scriptInputRoute)(const InputEvent& event) = nullptr;

InputEvent KeyDownEvent(uint8_t makeCode, uint8_t character, bool buffered, std::string record) {
  InputEvent event;
  event.kind = InputEvent::Kind::KeyDown;
  event.makeCode = makeCode;
  event.character = character;
  event.buffered = buffered;
  event.record = std::move(record);
  return event;
}

InputEvent KeyUpEvent(uint8_t makeCode, std::string record) {
  InputEvent event;
  event.kind = InputEvent::Kind::KeyUp;
  // Kept without the release bit, which ApplyInput adds.
  event.makeCode = makeCode;
  event.record = std::move(record);
  return event;
}

// Carries no position, so a script that wants a click at a certain spot has to send its move
// first.
InputEvent ButtonEvent(int button, bool down) {
  InputEvent event;
  event.kind = InputEvent::Kind::Button;
  event.button = button;
  event.down = down;
  return event;
}

InputEvent MoveEvent(int x, int y) {
  InputEvent event;
  event.kind = InputEvent::Kind::Move;
  event.x = x;
  event.y = y;
  return event;
}

InputEvent TextEvent(std::string text, std::string record) {
  InputEvent event;
  event.kind = InputEvent::Kind::Text;
  event.text = std::move(text);
  event.record = std::move(record);
  return event;
}

void ApplyInput(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::KeyDown:
      // Port 60h gets the make code even when the keystroke is not buffered, for code that watches
      // the port instead of the buffer.
      SetPort60(event.makeCode);
      if (event.buffered) PushKeystroke({event.character, event.makeCode});
      break;
    // A release is the make code with bit 7 set: 1Eh goes out as 9Eh.
    case InputEvent::Kind::KeyUp: SetPort60(static_cast<uint8_t>(event.makeCode | 0x80)); break;
    case InputEvent::Kind::Text:
      // Typed text has scan code 0 and leaves port 60h alone; the cast keeps code page 866 letters
      // at 80h and up from turning negative.
      for (char c : event.text) PushKeystroke({static_cast<uint8_t>(c), 0});
      break;
    case InputEvent::Kind::Move: SetMousePosition(event.x, event.y); break;
    case InputEvent::Kind::Button: SetMouseButton(event.button, event.down); break;
    // Close is the default kind, so a plain InputEvent{} ends up here.
    case InputEvent::Kind::Close: RequestClose(); break;
  }
}

}  // namespace platform
