// Reads an 8x16 PC console font (PSF 1 or 2, optionally gzip-compressed)
// for the previews' article text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace art {

struct ConsoleFont {
  // Glyph rows for codes 0..127 (bit 7 leftmost), looked up by Unicode
  // through the font's own table where it has one.
  std::array<std::array<uint8_t, 16>, 128> ascii{};
};

std::optional<ConsoleFont> LoadConsoleFont(const std::string& path);

}  // namespace art
