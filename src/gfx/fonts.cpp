#include "gfx/fonts.h"

#include "gfx/frame_buffer.h"

namespace gfx {

const uint8_t* textFontAddress = TextFont;

namespace {

constexpr uint8_t kCodeColours[8] = {254, 251, 249, 252, 32, 147, 214, 190};
constexpr char kColourCodeMark = '@';
constexpr int kLabelFirstCode = 32;
constexpr int kLabelRecords = 256 - kLabelFirstCode;
constexpr size_t kLabelRecordHeader = 3;

void FillBlock(uint16_t left, uint16_t top, uint8_t scaleX, uint8_t scaleY, uint8_t colour) {
  for (uint16_t v = 1; v <= scaleY; ++v)
    for (uint16_t u = 1; u <= scaleX; ++u)
      PutPixel(static_cast<uint16_t>(left + u), static_cast<uint16_t>(top + v), colour);
}

// The loops shared by DrawText and DrawTextOpaque: row r of every character,
// then row r + 1, each glyph pixel as a scaleX x scaleY block whose top-left
// pixel lies one right of and one below (x + offset, y + offset). Clear bits
// are painted only when opaque.
void DrawGlyphRows(uint16_t x, uint16_t y, uint8_t colour, bool opaque, uint8_t background, uint8_t scaleX,
                   uint8_t scaleY, std::string_view text) {
  if (scaleX == 0 || scaleY == 0) return;
  const uint8_t* font = textFontAddress;
  for (int row = 0; row < kGlyphHeight; ++row) {
    const auto top = static_cast<uint16_t>(y + scaleY * row);
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t bits = font[kGlyphHeight * static_cast<uint8_t>(text[i]) + row];
      const auto cell = static_cast<uint16_t>(x + kGlyphWidth * scaleX * i);
      for (int b = 0; b < kGlyphWidth; ++b) {
        const bool ink = (bits >> (7 - b)) & 1;
        if (!ink && !opaque) continue;
        FillBlock(static_cast<uint16_t>(cell + scaleX * b), top, scaleX, scaleY, ink ? colour : background);
      }
    }
  }
}

// The record of a code, found by walking the records from the first; null
// when the table holds none for it (codes below 32).
const uint8_t* FindLabelGlyph(const uint8_t* font, uint8_t code) {
  size_t at = 0;
  for (int record = 0; record < kLabelRecords && at + kLabelRecordHeader <= size_t{kLabelFontBytes}; ++record) {
    const uint8_t* glyph = font + at;
    const size_t recordBytes = kLabelRecordHeader + size_t{glyph[1]} * glyph[2];
    if (at + recordBytes > size_t{kLabelFontBytes}) return nullptr;
    if (glyph[0] == code) return glyph;
    at += recordBytes;
  }
  return nullptr;
}

}  // namespace

void DrawText(uint16_t x, uint16_t y, uint8_t colour, uint8_t scaleX, uint8_t scaleY, std::string_view text) {
  DrawGlyphRows(x, y, colour, false, 0, scaleX, scaleY, text);
}

void DrawTextOpaque(uint16_t x, uint16_t y, uint8_t colour, uint8_t background, uint8_t scaleX, uint8_t scaleY,
                    std::string_view text) {
  DrawGlyphRows(x, y, colour, true, background, scaleX, scaleY, text);
}

void DrawLabel(uint16_t x, uint16_t y, uint8_t colour, std::string_view text, const uint8_t* font) {
  uint16_t pen = 0;
  for (const char character : text) {
    const uint8_t* glyph = FindLabelGlyph(font, static_cast<uint8_t>(character));
    if (!glyph) continue;
    const uint8_t width = glyph[1];
    const uint8_t height = glyph[2];
    const uint8_t* pixel = glyph + kLabelRecordHeader;
    for (uint16_t c = 0; c < width; ++c)
      for (uint16_t r = 0; r < height; ++r, ++pixel) {
        if (*pixel == 0) continue;
        PutPixel(static_cast<uint16_t>(x + pen + c), static_cast<uint16_t>(y + r),
                 *pixel == kLabelInk ? colour : *pixel);
      }
    pen = static_cast<uint16_t>(pen + width);
  }
}

bool ColourOfCode(char digit, uint8_t& colour) {
  if (digit < '1' || digit > '8') return false;
  colour = kCodeColours[digit - '1'];
  return true;
}

void DrawCodedText(uint16_t x, uint16_t y, uint8_t colour, uint8_t scaleX, uint8_t scaleY, std::string_view text) {
  uint16_t pen = x;
  uint8_t current = colour;
  const size_t n = text.size();
  size_t i = 0;  // 0-based: the character the next step looks at
  while (i < n) {
    // A code pair switches the colour; the character after it is drawn
    // without being looked at, even if it starts another pair.
    if (text[i] == kColourCodeMark && i + 1 < n && ColourOfCode(text[i + 1], current)) {
      i += 2;
      if (i >= n) return;
    }
    DrawText(pen, y, current, scaleX, scaleY, text.substr(i, 1));
    pen = static_cast<uint16_t>(pen + kGlyphWidth);
    ++i;
  }
}

}  // namespace gfx
