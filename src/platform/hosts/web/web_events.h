// The page's events as its JavaScript side queues them, decoded into what
// the host does with each: input for the machine (host_input.h), a move of
// the pointer in the stage's pixels (the host maps it onto the screen), a
// resized stage, a screenshot. No browser call: the native tests decode
// the page's events too.
#pragma once

#include <cstdint>

#include "platform/hosts/host_input.h"

namespace platform {

// The event kinds of the page's queue (web/page.js), each three numbers:
// the kind and two arguments.
enum class WebEvent : int32_t {
  KeyDown = 1,      // USB usage
  KeyUp = 2,        // USB usage
  Text = 3,         // a Unicode character typed
  PointerMove = 4,  // x, y in the stage's device pixels
  Button = 5,       // button (0 left, 1 right), down
  StageResized = 6,
  Screenshot = 7,  // Ctrl+F5
};

enum class PageAction : uint8_t { None, Input, Pointer, StageResized, Screenshot };

struct PageEvent {
  PageAction action = PageAction::None;
  InputEvent input;  // Input: what goes into the queue; Pointer: x, y on the stage
};

class PageEventDecoder {
 public:
  PageEvent Decode(const int32_t raw[3]);

 private:
  uint8_t typedByKey_ = 0;  // the character a recorded key down types on replay
};

}  // namespace platform
