// The text-mode viewer: an ANSI text rendered into a tall 80-column text
// screen and glided through by single scan lines with inertia.
#pragma once

#include <cstdint>

namespace textmode {

// The whole visit: leaves the graphics screen, shows the first `length`
// bytes of buffer in 80x25 colour text mode until Esc, and returns with the
// 640x480 screen, its palette and the mouse as they were, the pointer not
// drawn.
void ShowAnsiText(const uint8_t* buffer, uint16_t length);

}  // namespace textmode
