// The window's icon, the moth of the desktop icon, rendered at build time by
// the art tool: 64 x 64 pixels of red, green, blue, row by row from the top.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int kWindowIconSize = 64;
extern const uint8_t kWindowIcon[kWindowIconSize * kWindowIconSize * 3];

}  // namespace platform
