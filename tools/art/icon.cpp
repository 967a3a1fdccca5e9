#include "icon.h"

#include <cmath>

#include "draw.h"
#include "typefaces.h"

namespace art {

namespace {

// The moth is 200 design units wide; it fills most of the tile.
constexpr float kMothWidth = 200.f;
constexpr float kMothFill = 0.86f;

// Night blue, lighter towards the top-left, as if lit from there.
void PaintTile(RgbImage& image) {
  const Rgb top = Rgb255(38, 52, 112), bottom = Rgb255(8, 10, 34);
  const float size = float(image.width);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const float t = std::clamp((0.6f * x + y) / (1.6f * size), 0.f, 1.f);
      image.at(x, y) = Mix(top, bottom, t);
    }
}

}  // namespace

RgbImage RenderIcon(int size) {
  RgbImage image(size, size);
  PaintTile(image);
  const float scale = kMothFill * float(size) / kMothWidth;
  const Vec2 centre{size / 2.f, size / 2.f + 0.02f * size};
  const ShapeSet moth = MothEmblem(centre, scale);
  // Small icons stay crisp with a flat fill; larger ones get the chrome of
  // the logo screen.
  if (size <= 32) {
    FillShape(image, moth, Rgb255(255, 200, 72));
    return image;
  }
  DropShadow(image, moth, {size / 64.f, size / 48.f}, size / 80.f, 0.8f);
  ChromeStyle gold = GoldChrome(centre.y - 70.f * scale, centre.y + 70.f * scale, std::max(1.f, size / 64.f));
  gold.rimWidth = std::max(1.f, size / 128.f);
  DrawChrome(image, moth, gold);
  return image;
}

}  // namespace art
