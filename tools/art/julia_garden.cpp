// "Julia Garden": a filled Julia set grown like a flower bed, smooth
// escape-time colouring in greens and blossom tones, with orbit traps that
// open small petals along the tendrils. Smaller than the screen.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "draw.h"
#include "noise.h"
#include "pictures.h"

namespace art {

namespace {

constexpr int kWidth = 512, kHeight = 384;
constexpr int kMaxIterations = 400;

// Glimmer's signature: a small pixel font of the guest's own, set by hand,
// 5 pixels wide and 9 tall (two below the baseline), drawn at twice the
// size. Not the magazine's lettering: the picture is not ours.
struct PixelGlyph {
  char code;
  const char* rows[9];
};
constexpr PixelGlyph kSignatureFont[] = {
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####", ".....", "....."}},
    {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####", ".....", "....."}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###.", ".....", "....."}},
    {'g', {".....", ".....", ".####", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
    {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {'j', {"...#.", ".....", "..##.", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###.", ".....", "....."}},
    {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#...#", ".....", "....."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#", ".....", "....."}},
    {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#....", ".....", "....."}},
    {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#", ".....", "....."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##..", ".....", "....."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#...", ".....", "....."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", ".....", ".....", "....."}},
    {'/', {"....#", "...#.", "...#.", "..#..", ".#...", ".#...", "#....", ".....", "....."}},
};
constexpr int kGlyphWidth = 5, kGlyphHeight = 9, kPixelSize = 2, kAdvance = (kGlyphWidth + 1) * kPixelSize;

const PixelGlyph* FindSignatureGlyph(char c) {
  for (const PixelGlyph& g : kSignatureFont)
    if (g.code == c) return &g;
  return nullptr;  // a space
}

// Each set pixel is a 2x2 block in `ink`, with a 1-pixel shadow to its
// lower right so the letters stand out on the bright tendrils.
void DrawSignature(RgbImage& img, const char* text, int right, int top, Rgb ink, Rgb shadow) {
  const int width = int(std::string_view(text).size()) * kAdvance - kPixelSize;
  for (int pass = 0; pass < 2; ++pass) {
    int x = right - width;
    for (const char* c = text; *c; ++c, x += kAdvance) {
      const PixelGlyph* g = FindSignatureGlyph(*c);
      if (!g) continue;
      for (int gy = 0; gy < kGlyphHeight; ++gy)
        for (int gx = 0; gx < kGlyphWidth; ++gx) {
          if (g->rows[gy][gx] != '#') continue;
          for (int py = 0; py < kPixelSize; ++py)
            for (int px = 0; px < kPixelSize; ++px) {
              const int ix = x + gx * kPixelSize + px + (pass == 0 ? 1 : 0);
              const int iy = top + gy * kPixelSize + py + (pass == 0 ? 1 : 0);
              if (ix >= 0 && ix < img.width && iy >= 0 && iy < img.height) img.at(ix, iy) = pass == 0 ? shadow : ink;
            }
        }
    }
  }
}

struct Sample {
  float escape;     // smooth iteration count, or -1 inside the set
  float trap;       // closest approach to the petal trap circle
  float trapAngle;  // where along the circle
};

Sample Iterate(double zx, double zy) {
  const double cx = 0.285, cy = 0.01;
  float trap = 1e9f, trapAngle = 0;
  for (int i = 0; i < kMaxIterations; ++i) {
    double x2 = zx * zx, y2 = zy * zy;
    if (x2 + y2 > 256.0) {
      double logZn = std::log(x2 + y2) / 2;
      double nu = std::log(logZn / std::log(2.0)) / std::log(2.0);
      return {float(i + 1 - nu), trap, trapAngle};
    }
    // Distance of the orbit to a small circle: petals where orbits pass.
    float d = std::fabs(float(std::sqrt(x2 + y2)) - 0.42f);
    if (d < trap) {
      trap = d;
      trapAngle = float(std::atan2(zy, zx));
    }
    zy = 2 * zx * zy + cy;
    zx = x2 - y2 + cx;
  }
  return {-1.f, trap, trapAngle};
}

Rgb Garden(const Sample& s, float x, float y) {
  if (s.escape < 0) {
    // Inside: deep leaf shade, veined by the trap.
    float vein = std::exp(-s.trap * 30.f);
    return Mix(Rgb255(6, 24, 14), Rgb255(40, 92, 40), vein * 0.8f);
  }
  float t = std::log(1.f + s.escape) / std::log(1.f + float(kMaxIterations));
  // Soil far out, then moss and grass, then blossom at the set's edge.
  Rgb soil = Rgb255(12, 8, 10), moss = Rgb255(36, 70, 34), grass = Rgb255(110, 170, 64), bloom = Rgb255(255, 150, 196),
      pollen = Rgb255(255, 236, 140);
  Rgb c = t < 0.3f   ? Mix(soil, moss, SmoothStep(0.08f, 0.3f, t))
          : t < 0.5f ? Mix(moss, grass, (t - 0.3f) / 0.2f)
          : t < 0.7f ? Mix(grass, bloom, (t - 0.5f) / 0.2f)
                     : Mix(bloom, pollen, std::min((t - 0.7f) / 0.2f, 1.f));
  // Petals where the orbit skimmed the trap circle.
  float petal = std::exp(-s.trap * 60.f) * SmoothStep(0.25f, 0.55f, t);
  Rgb petalColour = Mix(Rgb255(250, 110, 170), Rgb255(190, 140, 255), 0.5f + 0.5f * std::sin(s.trapAngle * 3.f));
  c = Mix(c, petalColour, petal * 0.8f);
  // A little grain in the soil, so the dark reads as earth.
  c = c + Rgb{1, 1, 1} * (Noise2(x * 0.05f, y * 0.05f, 91) * 0.02f * (1.f - t));
  return c;
}

}  // namespace

RgbImage RenderJuliaGarden() {
  RgbImage img(kWidth, kHeight);
  const double centreX = 0.0, centreY = 0.0, halfWidth = 1.4;
  const double scale = halfWidth * 2 / kWidth;
  const float offsets[2] = {0.25f, 0.75f};
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      Rgb sum;
      for (float oy : offsets)
        for (float ox : offsets) {
          // Turned a quarter, so the bouquet lies across the picture.
          double zx = centreX + (y + oy - kHeight / 2.0) * scale;
          double zy = centreY - (x + ox - kWidth / 2.0) * scale;
          sum = sum + Garden(Iterate(zx, zy), float(x), float(y));
        }
      img.at(x, y) = Clamp01(sum * 0.25f);
    }
  // The picture's title in the corner, as its maker signed it.
  DrawSignature(img, "julia garden / glimmer '97", kWidth - 10, kHeight - 26, Rgb255(255, 226, 150), Rgb255(24, 16, 8));
  return img;
}

}  // namespace art
