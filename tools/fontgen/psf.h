// Reading PC console fonts (PSF version 1 and 2, optionally gzip-compressed)
// into glyph bitmaps with the unicode table that says which characters each
// glyph shows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fontgen {

struct PsfFont {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::vector<std::vector<uint8_t>> glyphs;  // height * bytesPerRow bytes each
  // Unicode code point -> the first glyph that shows it. Combining
  // sequences of the table are not single characters and are left out.
  std::map<char32_t, int> glyphOfCodePoint;
};

// Parses the bytes of a PSF file (already uncompressed). False with a reason
// in error when they are not a PSF font.
bool ParsePsf(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error);

// Reads a file, uncompressing it when it is gzip data, and parses it.
bool LoadPsfFile(const std::string& path, PsfFont& font, std::string& error);

}  // namespace fontgen
