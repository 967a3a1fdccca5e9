// The magazine's typefaces, drawn as vector outlines:
//  - the display face: rounded strokes with a broad pen, lower case, digits,
//    punctuation and capitals, on a 35-pixel body (the menu labels use it at
//    that size, captions scaled down);
//  - the block face: filled, hard-edged capitals for the ZELTO logotype.
#pragma once

#include <string_view>
#include <vector>

#include "shape.h"

namespace art {

// Vertical metrics of the display face, in design pixels (y down): centre
// lines of the strokes at cap/ascender height, x-height, baseline and
// descender.
inline constexpr float kCapLine = 3.6f;
inline constexpr float kXLine = 11.6f;
inline constexpr float kBaseLine = 24.4f;
inline constexpr float kDescentLine = 30.4f;
inline constexpr int kDisplayBodyHeight = 35;

struct Glyph {
  int code;
  float width;  // advance, in design units
  std::string_view path;
  float penX = 2.5f;  // pen half-width across vertical strokes
  float penY = 1.6f;  // pen half-height across horizontal strokes
};

struct Typeface {
  std::vector<Glyph> glyphs;
  bool filled = false;  // contours are filled rather than stroked

  const Glyph* Find(int code) const;
};

const Typeface& DisplayFace();
const Typeface& BlockFace();

struct TextStyle {
  float scale = 1;
  float tracking = 0;  // extra advance after each glyph, in target pixels
  float slant = 0;     // shear: x shift per unit of height
  float penScale = 1;  // thins or thickens the pen relative to the scale
};

// Adds one glyph, its design origin (top-left of the body) at `origin`.
void AddGlyph(ShapeSet& set, const Typeface& face, const Glyph& glyph, Vec2 origin, const TextStyle& style);
// A line of text; unknown characters advance like a space.
ShapeSet LayoutText(const Typeface& face, std::string_view text, Vec2 origin, const TextStyle& style);
float TextWidth(const Typeface& face, std::string_view text, const TextStyle& style);

// The group's mark, a moth with spread wings, 200 x 140 design units
// centred on `centre` and scaled by `scale`.
ShapeSet MothEmblem(Vec2 centre, float scale);

}  // namespace art
