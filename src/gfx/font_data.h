// The program's two 8x16 fonts, made at build time from PC console fonts:
// 256 glyphs of 16 bytes in code page 866 order, byte r the glyph's row r
// from the top, bit 7 the leftmost pixel. The text font also serves the
// text-mode display's character generator.
#pragma once

#include <cstdint>

namespace gfx {

extern const uint8_t kTextFontData[4096];
extern const uint8_t kSetupFontData[4096];

}  // namespace gfx
