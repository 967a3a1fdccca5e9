// The proportional font of the main-menu labels, made at build time by the
// art tool. Records for codes 32..255 in order, each: code, width, height,
// then width x height pixel bytes column by column from the left, each
// column from the top. Pixel 0 is transparent, FFh takes the caller's
// colour, any other value is drawn as that palette index.
#pragma once

#include <cstdint>

namespace gfx {

inline constexpr int kLabelFontBytes = 32032;
extern const uint8_t kLabelFont[kLabelFontBytes];

}  // namespace gfx
