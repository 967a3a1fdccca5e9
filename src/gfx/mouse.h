// The mouse and the program's own 16x16 pointer, drawn into the frame buffer
// with the pixels underneath kept so it can be taken away again.
#pragma once

#include <array>
#include <cstdint>

namespace gfx {

struct MouseStateRecord {
  uint16_t x = 0;  // 0..623
  uint16_t y = 0;  // 10..463
  bool left = false;
  bool right = false;
};

// Refreshed only by PollMouse; some screens clear the button flags themselves.
extern MouseStateRecord MouseState;

inline constexpr int kPointerSize = 16;
extern const std::array<uint8_t, 256> PointerImage;
extern std::array<uint8_t, 256> PointerBackground;

// Resets the driver and sets the ranges x 0..623, y 10..463, which keep the
// whole pointer on the screen; false when no driver answers.
bool InitMouse();
void PollMouse();
void DrawPointer(uint16_t x, uint16_t y);
void ErasePointer(uint16_t x, uint16_t y);

}  // namespace gfx
