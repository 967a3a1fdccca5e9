// The menu-label font table: one record per code 32..255 (code, width,
// height, then width x height pixel bytes column by column, each column
// from the top). Pixels: 0 transparent, FFh the caller's colour, else a
// fixed palette entry of the rim and shadow.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace art {

inline constexpr int kLabelFontHeight = 35;
inline constexpr uint8_t kLabelBody = 0xFF;
// The characters that have glyphs; every other code gets an empty record.
inline constexpr std::string_view kLabelCharacters = " !'(),-.0123456789?abcdefghijklmnopqrstuvwxyz";

std::vector<uint8_t> BuildLabelFont();

// Renders one glyph of the display face the way the table stores it,
// row by row (width * 35 bytes, row-major) for inspection.
std::vector<uint8_t> RenderLabelGlyph(int code, int& width);

}  // namespace art
