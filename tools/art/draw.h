// Drawing helpers for the true-colour renders: blending, anti-aliased
// shapes, bevelled chrome lettering and soft shadows.
#pragma once

#include "raster.h"
#include "shape.h"

namespace art {

void Blend(RgbImage& image, int x, int y, Rgb colour, float alpha);

// Coverage of a pixel by a shape from its signed distance at the centre.
inline float Coverage(float distance) {
  float c = 0.5f - distance;
  return c < 0 ? 0 : (c > 1 ? 1 : c);
}

// Signed distance to a rounded box given by centre and half size.
float RoundedBoxDistance(Vec2 p, Vec2 centre, Vec2 halfSize, float radius);

void FillShape(RgbImage& image, const ShapeSet& shape, Rgb colour, float alpha = 1.f);

// Darkens what lies under the shape moved by `offset`, blurred over
// `softness` pixels.
void DropShadow(RgbImage& image, const ShapeSet& shape, Vec2 offset, float softness, float strength);

// Polished metal lettering: a rounded bevel `bevel` pixels wide, the flat
// faces reflecting a sky-over-ground gradient that runs from `top` to
// `bottom` (screen rows), a dark rim and a specular glint.
struct ChromeStyle {
  float top = 0, bottom = 100;
  float bevel = 6;
  Rgb skyHigh, skyLow, groundHigh, groundLow;
  Rgb rim{0.02f, 0.02f, 0.05f};
  float rimWidth = 1.5f;
  Rgb glint{1, 1, 1};
};
void DrawChrome(RgbImage& image, const ShapeSet& shape, const ChromeStyle& style);

// Blue steel and gold as used by the magazine's lettering.
ChromeStyle SteelChrome(float top, float bottom, float bevel);
ChromeStyle GoldChrome(float top, float bottom, float bevel);

}  // namespace art
