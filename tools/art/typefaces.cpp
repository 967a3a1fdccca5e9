#include "typefaces.h"

#include <string>

namespace art {

namespace {

// Display face. Each glyph fits its advance: stems sit on x.5 centre lines
// so that a 5-pixel stem covers whole pixels, the leftmost at x 4.5 and the
// rightmost at advance - 6.5, which leaves room for the rim, the outline
// and the drop shadow that the label renderer adds around the strokes.
// Narrow punctuation uses a lighter pen.
const std::vector<Glyph> kDisplayGlyphs = {
    {' ', 19, ""},
    {'!', 10, "M 4 3.6 L 4 17 D 4 22.9 2.3", 2.0f},
    {'\'', 10, "M 4 3.6 L 4 9", 2.0f},
    {'(', 10, "M 6 2.5 Q 2 17 6 31.5", 2.0f},
    {')', 10, "M 2.5 2.5 Q 6 17 2.5 31.5", 2.0f},
    {',', 10, "M 4.5 22 L 2.8 29", 2.0f},
    {'-', 12, "M 4.5 18 L 5.5 18"},
    {'.', 9, "D 4 22.9 2.4", 2.0f},
    {'?', 20, "A 9 9 4.5 5.4 165 -40 L 9 16 L 9 17.4 D 9 22.9 2.4"},
    {'0', 23, "E 10.5 14 6 10.4"},
    {'1', 12, "M 5.5 3.6 L 5.5 24.4 M 5.5 3.6 L 4 6.5"},
    {'2', 22, "A 10 9 5.5 5.4 160 -30 L 4.5 24.4 L 15.5 24.4"},
    {'3', 21, "A 9.5 8.7 5 5.1 150 -90 A 9.5 19.1 5 5.3 90 -150"},
    {'4', 25, "M 14.5 24.4 L 14.5 3.6 L 4.5 18 L 18.5 18"},
    {'5', 21, "M 14.5 3.6 L 5.5 3.6 L 5.5 12.5 A 9.5 17.6 5 6.8 120 -150"},
    {'6', 22, "E 10 17.4 5.5 7 M 14.5 4.5 Q 5 5 4.5 17.4"},
    {'7', 21, "M 4.5 3.6 L 14.5 3.6 L 7.5 24.4"},
    {'8', 22, "E 10 8.9 4.8 5.3 E 10 19.1 5.5 5.3"},
    {'9', 22, "E 10 10.6 5.5 7 M 15.5 10.6 Q 15.5 24.4 5.5 24.4"},
    {'a', 25, "E 11.5 18 7 6.4 M 18.5 11.6 L 18.5 24.4"},
    {'b', 25, "M 4.5 3.6 L 4.5 24.4 E 11.5 18 7 6.4"},
    {'c', 21, "A 9.5 18 5 6.4 45 315"},
    {'d', 25, "E 11.5 18 7 6.4 M 18.5 3.6 L 18.5 24.4"},
    {'e', 24, "M 4.5 18 L 17.5 18 A 11 18 6.5 6.4 0 320"},
    {'f', 20, "M 7.5 24.4 L 7.5 9 A 11.5 9 4 5.4 180 60 M 4.5 11.6 L 13 11.6"},
    {'g', 25, "E 11.5 17 7 5.4 M 18.5 11.6 L 18.5 26 A 11.5 26 7 4.4 0 -160"},
    {'h', 25, "M 4.5 3.6 L 4.5 24.4 M 4.5 18 A 11.5 18 7 6.4 180 0 L 18.5 24.4"},
    {'i', 11, "M 4.5 11.6 L 4.5 24.4 D 4.5 4.9 2.5"},
    {'j', 19, "M 12.5 11.6 L 12.5 26.5 A 8 26.5 4.5 3.9 0 -150 D 12.5 4.9 2.5"},
    {'k', 25, "M 4.5 3.6 L 4.5 24.4 M 17.5 11.6 L 4.5 19.5 M 10 16.5 L 18.5 24.4"},
    {'l', 12, "M 4.5 3.6 L 4.5 24.4"},
    {'m', 31,
     "M 4.5 11.6 L 4.5 24.4 M 4.5 17 A 9.5 17 5 5.4 180 0 L 14.5 24.4 "
     "M 14.5 17 A 19.5 17 5 5.4 180 0 L 24.5 24.4"},
    {'n', 22, "M 4.5 11.6 L 4.5 24.4 M 4.5 18 A 10 18 5.5 6.4 180 0 L 15.5 24.4"},
    {'o', 22, "E 10 18 5.5 6.4"},
    {'p', 22, "M 4.5 11.6 L 4.5 30.4 E 10 18 5.5 6.4"},
    {'q', 22, "E 10 18 5.5 6.4 M 15.5 11.6 L 15.5 30.4"},
    {'r', 17, "M 4.5 11.6 L 4.5 24.4 M 4.5 19 A 10.5 18 6 6.4 180 90"},
    {'s', 21, "A 9.5 14.8 5 3.2 30 270 A 9.5 21.2 5 3.2 90 -150"},
    {'t', 18, "M 6.5 5 L 6.5 20.5 Q 6.5 24.4 11 24.4 M 4.5 11.6 L 11.5 11.6"},
    {'u', 22, "M 4.5 11.6 L 4.5 18 A 10 18 5.5 6.4 180 360 M 15.5 11.6 L 15.5 24.4"},
    {'v', 22, "M 4.5 11.6 L 10 24.4 L 15.5 11.6"},
    {'w', 31, "M 4.5 11.6 L 8.5 24.4 L 14.5 13 L 20.5 24.4 L 24.5 11.6"},
    {'x', 24, "M 4.5 11.6 L 17.5 24.4 M 17.5 11.6 L 4.5 24.4"},
    {'y', 23, "M 4.5 11.6 L 10.5 23.5 M 16.5 11.6 L 9 27 Q 7.5 30.4 4.5 30.4"},
    {'z', 21, "M 4.5 11.6 L 14.5 11.6 L 4.5 24.4 L 14.5 24.4"},
    // Capitals and signs for the pictures' own lettering.
    {'A', 24, "M 4.5 24.4 L 11 3.6 L 17.5 24.4 M 7 17 L 15 17"},
    {'B', 22,
     "M 4.5 24.4 L 4.5 3.6 L 10 3.6 A 10 8.8 4.5 5.2 90 -90 L 4.5 14 "
     "M 10 14 A 10 19.2 5.5 5.2 90 -90 L 4.5 24.4"},
    {'C', 22, "A 10.5 14 6 10.4 45 315"},
    {'D', 24, "M 4.5 3.6 L 4.5 24.4 L 9 24.4 A 9 14 8.5 10.4 -90 90 L 4.5 3.6"},
    {'E', 20, "M 13.5 3.6 L 4.5 3.6 L 4.5 24.4 L 13.5 24.4 M 4.5 14 L 12 14"},
    {'F', 19, "M 13 3.6 L 4.5 3.6 L 4.5 24.4 M 4.5 14 L 11.5 14"},
    {'G', 24, "A 11.5 14 7 10.4 45 360 L 18.5 14.5 L 12.5 14.5"},
    {'H', 24, "M 4.5 3.6 L 4.5 24.4 M 17.5 3.6 L 17.5 24.4 M 4.5 14 L 17.5 14"},
    {'I', 11, "M 4.5 3.6 L 4.5 24.4"},
    {'K', 22, "M 4.5 3.6 L 4.5 24.4 M 15.5 3.6 L 4.5 16 M 8.5 12 L 16 24.4"},
    {'L', 19, "M 4.5 3.6 L 4.5 24.4 L 12.5 24.4"},
    {'M', 30, "M 4.5 24.4 L 4.5 3.6 L 14 17 L 23.5 3.6 L 23.5 24.4"},
    {'N', 24, "M 4.5 24.4 L 4.5 3.6 L 17.5 24.4 L 17.5 3.6"},
    {'O', 24, "E 11 14 6.5 10.4"},
    {'P', 22, "M 4.5 24.4 L 4.5 3.6 L 11 3.6 A 11 9.4 5 5.8 90 -90 L 4.5 15.2"},
    {'R', 22, "M 4.5 24.4 L 4.5 3.6 L 11 3.6 A 11 9 5 5.4 90 -90 L 4.5 14.4 M 10 14.4 L 16 24.4"},
    {'S', 22, "A 10 8.8 5.5 5.2 30 270 A 10 19.2 5.5 5.2 90 -150"},
    {'T', 21, "M 4 3.6 L 15 3.6 M 9.5 3.6 L 9.5 24.4"},
    {'U', 23, "M 4.5 3.6 L 4.5 17 A 10.5 17 6 7.4 180 360 L 16.5 3.6"},
    {'V', 23, "M 4.5 3.6 L 10.5 24.4 L 16.5 3.6"},
    {'W', 31, "M 4.5 3.6 L 8.5 24.4 L 14.5 8 L 20.5 24.4 L 24.5 3.6"},
    {'X', 23, "M 4.5 3.6 L 16.5 24.4 M 16.5 3.6 L 4.5 24.4"},
    {'Y', 23, "M 4.5 3.6 L 10.5 14 L 16.5 3.6 M 10.5 14 L 10.5 24.4"},
    {'Z', 21, "M 4.5 3.6 L 14.5 3.6 L 4.5 24.4 L 14.5 24.4"},
    {'#', 24, "M 9.5 4 L 7.5 24 M 15.5 4 L 13.5 24 M 3.5 10.5 L 18.5 10.5 M 3 18 L 18 18"},
    {':', 9, "D 4 13.2 2.3 D 4 22.9 2.3", 2.0f},
    {'/', 16, "M 10.5 3.6 L 4.5 26"},
    {'*', 18, "M 7.5 5 L 7.5 15 M 3.2 7.5 L 11.8 12.5 M 3.2 12.5 L 11.8 7.5"},
};

// Block face: capitals 100 units high, hard corners with chamfers. A '|'
// separates parts that overlap and are joined as a union.
const std::vector<Glyph> kBlockGlyphs = {
    {'Z', 100, "M 0 0 L 92 0 L 92 24 L 36 76 L 92 76 L 92 100 L 0 100 L 0 76 L 56 24 L 0 24 Z"},
    {'E', 92,
     "M 12 0 L 84 0 L 84 24 L 26 24 L 26 38 L 70 38 L 70 62 L 26 62 L 26 76 L 84 76 L 84 100 "
     "L 12 100 L 0 88 L 0 12 Z"},
    {'L', 86, "M 0 0 L 26 0 L 26 76 L 78 76 L 78 100 L 12 100 L 0 88 Z"},
    {'T', 96, "M 0 0 L 90 0 L 90 24 L 58 24 L 58 100 L 32 100 L 32 24 L 0 24 Z"},
    {'O', 100,
     "M 22 0 L 74 0 L 96 22 L 96 78 L 74 100 L 22 100 L 0 78 L 0 22 Z "
     "M 36 24 L 60 24 L 70 34 L 70 66 L 60 76 L 36 76 L 26 66 L 26 34 Z"},
    {'3', 94,
     "M 0 0 L 74 0 L 86 12 L 86 42 L 78 50 L 86 58 L 86 88 L 74 100 L 0 100 L 0 76 L 60 76 "
     "L 60 62 L 20 62 L 20 38 L 60 38 L 60 24 L 0 24 Z"},
    {'#', 96,
     "M 20 0 L 42 0 L 36 100 L 14 100 Z | M 56 0 L 78 0 L 72 100 L 50 100 Z | "
     "M 2 22 L 88 22 L 88 42 L 2 42 Z | M 0 58 L 86 58 L 86 78 L 0 78 Z"},
};

// The moth, right half; the left half is its mirror image. Swept-back
// forewings, small round hindwings, eye spots as holes in the wings, a
// furry body and feathered antennae.
constexpr std::string_view kMothWingsRight =
    "M 106 52 C 140 28 178 18 198 20 L 188 60 C 160 70 130 76 106 78 Z "
    "E 160 46 9 7 "
    "M 106 76 C 140 74 170 84 162 106 C 152 124 120 118 106 96 Z "
    "E 138 96 6 5";
constexpr std::string_view kMothBody = "E 100 80 8 26 | E 100 54 10 12 | E 100 38 6.5 5.5";
constexpr std::string_view kMothAntennaRight =
    "M 103 34 Q 112 16 130 8 M 108 25 L 113 27 M 108 25 L 106 20 M 114 18 L 119 21 M 114 18 L 113 13 "
    "M 121 12 L 126 15 M 121 12 L 121 8";

// Filled parts separated by '|', each a shape of its own so that parts
// that overlap are joined rather than cut out of each other.
void AddFillParts(ShapeSet& set, std::string_view path, const Placement& place) {
  while (!path.empty()) {
    size_t bar = path.find('|');
    Shape part;
    part.AddFill(ParsePath(path.substr(0, bar)), place);
    set.shapes.push_back(std::move(part));
    path = bar == std::string_view::npos ? std::string_view() : path.substr(bar + 1);
  }
}

}  // namespace

ShapeSet MothEmblem(Vec2 centre, float scale) {
  ShapeSet set;
  Placement right{scale, {centre.x - 100 * scale, centre.y - 70 * scale}};
  // The mirror: x becomes 200 - x before placing.
  auto mirrored = [&](PathSet paths) {
    for (Polyline& line : paths.lines)
      for (Vec2& p : line.points) p.x = 200 - p.x;
    return paths;
  };
  PathSet wings = ParsePath(kMothWingsRight);
  Shape rightWings, leftWings;
  rightWings.AddFill(wings, right);
  leftWings.AddFill(mirrored(wings), right);
  set.shapes.push_back(rightWings);
  set.shapes.push_back(leftWings);
  AddFillParts(set, kMothBody, right);
  PathSet antenna = ParsePath(kMothAntennaRight);
  Shape antennae;
  antennae.penX = antennae.penY = 1.6f * scale;
  antennae.AddStroke(antenna, right);
  antennae.AddStroke(mirrored(antenna), right);
  set.shapes.push_back(antennae);
  return set;
}

const Glyph* Typeface::Find(int code) const {
  for (const Glyph& g : glyphs)
    if (g.code == code) return &g;
  return nullptr;
}

const Typeface& DisplayFace() {
  static const Typeface face{kDisplayGlyphs, false};
  return face;
}

const Typeface& BlockFace() {
  static const Typeface face{kBlockGlyphs, true};
  return face;
}

void AddGlyph(ShapeSet& set, const Typeface& face, const Glyph& glyph, Vec2 origin, const TextStyle& style) {
  if (glyph.path.empty()) return;
  Placement place{style.scale, origin, style.slant, face.filled ? 100.f : kBaseLine};
  if (face.filled) {
    AddFillParts(set, glyph.path, place);
  } else {
    Shape shape;
    shape.penX = glyph.penX * style.scale * style.penScale;
    shape.penY = glyph.penY * style.scale * style.penScale;
    shape.AddStroke(ParsePath(glyph.path), place);
    set.shapes.push_back(std::move(shape));
  }
}

ShapeSet LayoutText(const Typeface& face, std::string_view text, Vec2 origin, const TextStyle& style) {
  ShapeSet set;
  float pen = 0;
  const Glyph* space = face.Find(' ');
  for (char ch : text) {
    const Glyph* glyph = face.Find(static_cast<unsigned char>(ch));
    if (glyph) AddGlyph(set, face, *glyph, {origin.x + pen, origin.y}, style);
    float advance = glyph ? glyph->width : (space ? space->width : 30.f);
    pen += advance * style.scale + style.tracking;
  }
  return set;
}

float TextWidth(const Typeface& face, std::string_view text, const TextStyle& style) {
  float pen = 0;
  const Glyph* space = face.Find(' ');
  for (char ch : text) {
    const Glyph* glyph = face.Find(static_cast<unsigned char>(ch));
    pen += (glyph ? glyph->width : (space ? space->width : 30.f)) * style.scale + style.tracking;
  }
  return pen - style.tracking;
}

}  // namespace art
