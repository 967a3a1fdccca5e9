#include "gfx/mouse.h"

#include "gfx/frame_buffer.h"
#include "platform/mouse_driver.h"

namespace gfx {

MouseStateRecord MouseState;
std::array<uint8_t, 256> PointerBackground{};

// The arrow, row by row; 0 is transparent, the tip is the top-left pixel.
const std::array<uint8_t, 256> PointerImage = {
    190, 120, 40,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    //
    190, 190, 190, 190, 116, 40,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    //
    156, 190, 190, 190, 190, 190, 156, 116, 40,  0,   0,   0,   0,   0,   0,   0,    //
    80,  190, 190, 190, 190, 190, 190, 190, 190, 156, 80,  240, 0,   0,   0,   0,    //
    240, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 156, 80,  0,   0,    //
    0,   156, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 190, 116,  //
    0,   80,  190, 190, 190, 190, 190, 156, 80,  80,  120, 156, 156, 156, 156, 156,  //
    0,   40,  190, 190, 190, 190, 190, 190, 40,  0,   0,   0,   0,   0,   0,   0,    //
    0,   0,   156, 190, 190, 190, 80,  190, 190, 40,  0,   0,   0,   0,   0,   0,    //
    0,   0,   116, 190, 190, 190, 0,   80,  190, 156, 40,  0,   0,   0,   0,   0,    //
    0,   0,   40,  190, 190, 190, 0,   0,   80,  190, 156, 240, 0,   0,   0,   0,    //
    0,   0,   0,   190, 190, 190, 0,   0,   0,   116, 190, 156, 240, 0,   0,   0,    //
    0,   0,   0,   120, 190, 190, 0,   0,   0,   0,   116, 190, 156, 240, 0,   0,    //
    0,   0,   0,   40,  190, 156, 0,   0,   0,   0,   0,   116, 190, 156, 236, 0,    //
    0,   0,   0,   236, 190, 156, 0,   0,   0,   0,   0,   0,   116, 190, 156, 236,  //
    0,   0,   0,   0,   156, 156, 0,   0,   0,   0,   0,   0,   0,   120, 190, 156,  //
};

bool InitMouse() {
  if (!platform::MouseReset()) return false;
  platform::MouseSetVerticalRange(10, 463);
  platform::MouseSetHorizontalRange(0, 623);
  return true;
}

void PollMouse() {
  uint16_t buttons = 0;
  platform::MouseRead(MouseState.x, MouseState.y, buttons);
  MouseState.left = (buttons & 1) != 0;
  MouseState.right = (buttons & 2) != 0;
}

void DrawPointer(uint16_t x, uint16_t y) {
  // The whole block is saved before anything is drawn.
  int k = 0;
  for (int row = 0; row < kPointerSize; ++row)
    for (int column = 0; column < kPointerSize; ++column)
      PointerBackground[k++] = GetPixel(static_cast<uint16_t>(x + column), static_cast<uint16_t>(y + row));
  k = 0;
  for (int row = 0; row < kPointerSize; ++row)
    for (int column = 0; column < kPointerSize; ++column, ++k)
      if (PointerImage[k] != 0)
        PutPixel(static_cast<uint16_t>(x + column), static_cast<uint16_t>(y + row), PointerImage[k]);
}

void ErasePointer(uint16_t x, uint16_t y) {
  for (int row = 0; row < kPointerSize; ++row)
    for (int column = 0; column < kPointerSize; ++column)
      PutPixel(static_cast<uint16_t>(x + column), static_cast<uint16_t>(y + row),
               PointerBackground[kPointerSize * row + column]);
}

}  // namespace gfx
