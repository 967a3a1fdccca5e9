#include "label_font.h"

#include <stdexcept>
#include <string>

#include "menu_palette.h"
#include "typefaces.h"

namespace art {

namespace {

using Mask = std::vector<bool>;

Mask Dilate(const Mask& in, int width, int height, bool diagonals) {
  Mask out = in;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (in[size_t(y * width + x)]) continue;
      bool hit = false;
      for (int dy = -1; dy <= 1 && !hit; ++dy)
        for (int dx = -1; dx <= 1 && !hit; ++dx) {
          if ((dx == 0 && dy == 0) || (!diagonals && dx != 0 && dy != 0)) continue;
          int nx = x + dx, ny = y + dy;
          hit = nx >= 0 && ny >= 0 && nx < width && ny < height && in[size_t(ny * width + nx)];
        }
      out[size_t(y * width + x)] = hit;
    }
  return out;
}

// Rim tone from the outline's facing: light comes from above, a little
// from the left, as on the rest of the menu picture.
uint8_t RimTone(Vec2 outward) {
  float facing = outward.x * -0.5f + outward.y * -0.866f;
  if (facing > 0.5f) return menu::kRimLight;
  if (facing > -0.05f) return menu::kRimUpper;
  if (facing > -0.6f) return menu::kRimLower;
  return menu::kRimDark;
}

}  // namespace

std::vector<uint8_t> RenderLabelGlyph(int code, int& width) {
  const Typeface& face = DisplayFace();
  const Glyph* glyph = face.Find(code);
  if (!glyph) throw std::runtime_error("label font: no glyph for code " + std::to_string(code));
  width = int(glyph->width);
  const int height = kLabelFontHeight;
  std::vector<uint8_t> pixels(size_t(width) * height, 0);
  if (glyph->path.empty()) return pixels;

  ShapeSet shape;
  AddGlyph(shape, face, *glyph, {0, 0}, {});
  Mask body(pixels.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) body[size_t(y * width + x)] = shape.Distance({x + 0.5f, y + 0.5f}) < 0;
  Mask withRim = Dilate(body, width, height, true);
  Mask withOutline = Dilate(withRim, width, height, false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      size_t i = size_t(y * width + x);
      if (body[i]) {
        pixels[i] = kLabelBody;
      } else if (withRim[i]) {
        pixels[i] = RimTone(shape.Normal({x + 0.5f, y + 0.5f}));
      } else if (withOutline[i]) {
        pixels[i] = menu::kLabelOutline;
      } else {
        // Drop shadow: the outlined letter moved one and two pixels down
        // and to the right.
        bool shadow = false;
        for (int k = 1; k <= 2 && !shadow; ++k) {
          int sx = x - k, sy = y - k;
          shadow = sx >= 0 && sy >= 0 && withOutline[size_t(sy * width + sx)];
        }
        if (shadow) pixels[i] = menu::kLabelShadow;
      }
    }
  return pixels;
}

std::vector<uint8_t> BuildLabelFont() {
  std::vector<uint8_t> table;
  for (int code = 32; code <= 255; ++code) {
    table.push_back(uint8_t(code));
    if (code > 127 || kLabelCharacters.find(char(code)) == std::string_view::npos) {
      table.push_back(0);
      table.push_back(0);
      continue;
    }
    int width = 0;
    std::vector<uint8_t> rows = RenderLabelGlyph(code, width);
    table.push_back(uint8_t(width));
    table.push_back(uint8_t(kLabelFontHeight));
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < kLabelFontHeight; ++y) table.push_back(rows[size_t(y * width + x)]);
  }
  return table;
}

}  // namespace art
