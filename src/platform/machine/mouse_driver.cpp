// The INT 33h mouse driver: reset, position ranges, position and buttons.
#include <algorithm>

#include "platform/machine/machine.h"

namespace platform {

void SetMousePosition(int x, int y) {
  const auto newX = static_cast<uint16_t>(std::clamp<int>(x, machine.minX, machine.maxX));
  const auto newY = static_cast<uint16_t>(std::clamp<int>(y, machine.minY, machine.maxY));
  // A move that ends on the same position of the driver is no input: the
  // window's finer motion must not wake a held program.
  if (newX == machine.mouseX && newY == machine.mouseY) return;
  ++machine.inputEvents;
  machine.mouseX = newX;
  machine.mouseY = newY;
}

void SetMouseButton(int button, bool down) {
  ++machine.inputEvents;
  const uint16_t bit = static_cast<uint16_t>(1u << button);
  machine.buttons = down ? (machine.buttons | bit) : (machine.buttons & ~bit);
}

MouseScreen MouseScreenSize() { return {640, machine.mode == DisplayMode::Svga640x480 ? 480 : 200}; }

bool MouseReset() {
  if (!machine.mousePresent) return false;
  // The driver centres the pointer on the screen of the current mode.
  const MouseScreen screen = MouseScreenSize();
  machine.minX = 0;
  machine.maxX = static_cast<uint16_t>(screen.width - 1);
  machine.minY = 0;
  machine.maxY = static_cast<uint16_t>(screen.height - 1);
  SetMousePosition(screen.width / 2, screen.height / 2);
  return true;
}

void MouseSetHorizontalRange(uint16_t minX, uint16_t maxX) {
  // Bounds given in reverse are swapped, because std::clamp needs low <= high.
  machine.minX = std::min(minX, maxX);
  machine.maxX = std::max(minX, maxX);
  SetMousePosition(machine.mouseX, machine.mouseY);
}

void MouseSetVerticalRange(uint16_t minY, uint16_t maxY) {
  machine.minY = std::min(minY, maxY);
  machine.maxY = std::max(minY, maxY);
  SetMousePosition(machine.mouseX, machine.mouseY);
}

void MouseRead(uint16_t& x, uint16_t& y, uint16_t& buttons) {
  // Polling first keeps the clock moving in a loop that only reads the mouse.
  PollTick();
  x = machine.mouseX;
  y = machine.mouseY;
  buttons = machine.mousePresent ? machine.buttons : 0;
}

}  // namespace platform
