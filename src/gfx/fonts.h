// The program's fonts and the four routines that draw text with them, pixel
// by pixel through PutPixel. Nothing is clipped and nothing wraps: callers
// place their text inside the screen.
//
// Texts are code page 866 bytes; every routine draws the whole view passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gfx/font_data.h"
#include "gfx/label_font_data.h"

namespace gfx {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// 8x16 bitmaps, 16 bytes a glyph, bit 7 leftmost: the running text of the
// graphics screens, and the bolder design of the sound-setup dialog.
inline constexpr const uint8_t* TextFont = kTextFontData;
inline constexpr const uint8_t* SetupFont = kSetupFontData;

// The proportional, pre-coloured font of the main-menu labels: one record
// per code 32..255 in order, each the code, the width, the height and
// width x height pixel bytes column by column (0 transparent, FFh the
// caller's colour, anything else that palette index); kLabelFontBytes long.
inline constexpr uint8_t kLabelInk = 0xFF;
inline constexpr const uint8_t* LabelFont = kLabelFont;

// The glyphs DrawText, DrawTextOpaque and DrawCodedText read: TextFont
// unless the start-up chooses otherwise.
extern const uint8_t* textFontAddress;

// Character i (from 0) fills the cell of columns x + 8 * scaleX * i + 1 ..
// x + 8 * scaleX * (i + 1) and rows y + 1 .. y + 16 * scaleY, each glyph
// pixel a scaleX x scaleY block. Set bits are drawn in colour; clear bits
// leave the screen alone. A scale of 0 draws nothing.
void DrawText(uint16_t x, uint16_t y, uint8_t colour, uint8_t scaleX, uint8_t scaleY, std::string_view text);
// As DrawText, with the clear bits painted in background.
void DrawTextOpaque(uint16_t x, uint16_t y, uint8_t colour, uint8_t background, uint8_t scaleX, uint8_t scaleY,
                    std::string_view text);
// Glyph after glyph from (x, y) with no spacing but their widths; a code
// with a zero-width record vanishes without moving the pen.
void DrawLabel(uint16_t x, uint16_t y, uint8_t colour, std::string_view text, const uint8_t* font);
// One character at a time, 8 pixels apart whatever the scale, starting in
// colour; "@1".."@8" switch the colour for the rest of the text and take no
// room (see ColourOfCode).
void DrawCodedText(uint16_t x, uint16_t y, uint8_t colour, uint8_t scaleX, uint8_t scaleY, std::string_view text);

// The colour a code digit '1'..'8' selects; false for any other character.
bool ColourOfCode(char digit, uint8_t& colour);

}  // namespace gfx
