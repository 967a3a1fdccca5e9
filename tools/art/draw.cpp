#include "draw.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

namespace art {

void Blend(RgbImage& image, int x, int y, Rgb colour, float alpha) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height || alpha <= 0) return;
  Rgb& p = image.at(x, y);
  p = Mix(p, colour, std::min(alpha, 1.f));
}

float RoundedBoxDistance(Vec2 p, Vec2 centre, Vec2 halfSize, float radius) {
  float qx = std::fabs(p.x - centre.x) - halfSize.x + radius;
  float qy = std::fabs(p.y - centre.y) - halfSize.y + radius;
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
}

namespace {

struct PixelBox {
  int x0, y0, x1, y1;
};

PixelBox BoxAround(const RgbImage& image, const ShapeSet& shape, float margin) {
  Vec2 lo = shape.BoundsMin(), hi = shape.BoundsMax();
  return {std::max(0, int(std::floor(lo.x - margin))), std::max(0, int(std::floor(lo.y - margin))),
          std::min(image.width - 1, int(std::ceil(hi.x + margin))),
          std::min(image.height - 1, int(std::ceil(hi.y + margin)))};
}

}  // namespace

void FillShape(RgbImage& image, const ShapeSet& shape, Rgb colour, float alpha) {
  PixelBox box = BoxAround(image, shape, 2);
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      float c = Coverage(shape.Distance({x + 0.5f, y + 0.5f}, 2.f));
      if (c > 0) Blend(image, x, y, colour, c * alpha);
    }
}

void DropShadow(RgbImage& image, const ShapeSet& shape, Vec2 offset, float softness, float strength) {
  PixelBox box = BoxAround(image, shape, softness + std::max(std::fabs(offset.x), std::fabs(offset.y)) + 2);
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) {
      float d = shape.Distance({x + 0.5f - offset.x, y + 0.5f - offset.y}, softness + 2);
      float a = 1.f - SmoothStep(-softness * 0.5f, softness, d);
      if (a > 0) Blend(image, x, y, {0, 0, 0.01f}, a * strength);
    }
}

namespace {

Rgb ChromeGradient(const ChromeStyle& s, float u) {
  // u 0..1 from top to bottom of the lettering; the horizon lies at 0.52.
  const float horizon = 0.52f;
  if (u < horizon) {
    float t = std::clamp(u / horizon, 0.f, 1.f);
    return Mix(s.skyHigh, s.skyLow, t * t);
  }
  float t = std::clamp((u - horizon) / (1 - horizon), 0.f, 1.f);
  return Mix(s.groundHigh, s.groundLow, std::sqrt(t));
}

}  // namespace

void DrawChrome(RgbImage& image, const ShapeSet& shape, const ChromeStyle& style) {
  PixelBox box = BoxAround(image, shape, style.rimWidth + 2);
  const float reach = style.bevel + style.rimWidth + 2;
  // Light from the upper left, in front of the letters.
  const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      Vec2 p{x + 0.5f, y + 0.5f};
      float d = shape.Distance(p, reach);
      if (d > style.rimWidth + 1) continue;
      // Dark rim just outside the letters keeps them crisp on any ground.
      float rimCover = Coverage(d - style.rimWidth);
      Blend(image, x, y, style.rim, rimCover);
      float cover = Coverage(d);
      if (cover <= 0) continue;
      Vec2 n = shape.Normal(p, reach);
      float depth = std::max(-d, 0.f);
      float t = std::min(depth / style.bevel, 1.f);
      float slope = 2.f * (1.f - t);  // derivative of the rounded bevel profile
      float nx = slope * n.x, ny = slope * n.y, nz = 1.f;
      float len = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= len, ny /= len, nz /= len;
      float u = (p.y - style.top) / (style.bottom - style.top);
      // Bevels that face upwards reflect more sky, downward ones more ground.
      u += ny * 0.55f - nx * 0.08f;
      Rgb c = ChromeGradient(style, std::clamp(u, 0.f, 1.f));
      // Half-vector highlight.
      float hx = lx, hy = ly, hz = lz + 1.f;
      float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
      float highlight = std::max(0.f, (nx * hx + ny * hy + nz * hz) / hl);
      highlight = std::pow(highlight, 60.f) * 0.9f;
      float diffuse = std::max(0.f, nx * lx + ny * ly + nz * lz);
      c = c * (0.75f + 0.3f * diffuse) + style.glint * highlight;
      Blend(image, x, y, Clamp01(c), cover);
    }
  }
}

namespace {

ChromeStyle MakeChrome(float top, float bottom, float bevel, Rgb skyHigh, Rgb skyLow, Rgb groundHigh, Rgb groundLow) {
  ChromeStyle s;
  s.top = top;
  s.bottom = bottom;
  s.bevel = bevel;
  s.skyHigh = skyHigh;
  s.skyLow = skyLow;
  s.groundHigh = groundHigh;
  s.groundLow = groundLow;
  return s;
}

}  // namespace

ChromeStyle SteelChrome(float top, float bottom, float bevel) {
  return MakeChrome(top, bottom, bevel, Rgb255(40, 70, 160), Rgb255(225, 238, 255), Rgb255(46, 30, 44),
                    Rgb255(230, 170, 120));
}

ChromeStyle GoldChrome(float top, float bottom, float bevel) {
  ChromeStyle s = MakeChrome(top, bottom, bevel, Rgb255(150, 80, 10), Rgb255(255, 246, 190), Rgb255(70, 30, 6),
                             Rgb255(255, 190, 70));
  s.glint = Rgb255(255, 250, 230);
  return s;
}

}  // namespace art
