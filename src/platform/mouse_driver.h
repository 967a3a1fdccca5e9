// The INT 33h mouse driver.
#pragma once

#include <cstdint>

namespace platform {

// INT 33h: reset (false when no driver answers), position ranges, position
// in screen pixels and buttons (bit 0 left, bit 1 right).
bool MouseReset();
void MouseSetHorizontalRange(uint16_t minX, uint16_t maxX);
void MouseSetVerticalRange(uint16_t minY, uint16_t maxY);
void MouseRead(uint16_t& x, uint16_t& y, uint16_t& buttons);

}  // namespace platform
