#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "screen.h"
#include "source.h"

namespace ansi {

// Draws the drawing masks of a logo description (see content/ansi/logo.txt)
// with their top at `top`; returns the number of rows below `top` that the
// drawing covers. `file` names the description in errors.
int DrawLogo(Screen& screen, int top, const std::vector<Section>& logo, std::string_view file);

// Ordered dithering: a 4x4 Bayer threshold in [0, 1) for each cell, so
// that a gradient steps between neighbouring shades in a fine, even
// pattern instead of in hard bands.
double DitherThreshold(int row, int column);

// A small block-letter font for headings: every glyph is a few rows of
// code page 866 block characters.
struct Font {
  int height = 0;
  std::map<char, std::vector<std::string>> glyphs;  // rows in cp866
};

Font LoadFont(const std::vector<Section>& sections);
int TextWidth(const Font& font, std::string_view text);
// Draws `text` (upper case ASCII and spaces) with one pen per glyph row, so
// the letters get a vertical colour gradient.
void DrawHeading(Screen& screen, int top, int column, const Font& font, std::string_view text,
                 const std::vector<Pen>& row_pens);

}  // namespace ansi
