// "Twin Towers", pixelled by hand at 320x240 and shown at twice the size:
// two stone towers joined by a bridge on a hill above a lake at dusk. Every
// colour comes from a ramp set by hand below, every shape from hand-set
// rows and spans; edges are smoothed by hand with in-between pixels, bands
// meet in a row of checker dither, and nothing is noise.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "pictures.h"

namespace art {

namespace {

constexpr int kWidth = 320, kHeight = 240;  // doubled to 640x480
constexpr int kHorizon = 172;               // the lake's far shore

// ---------------------------------------------------------------- ramps
// Sky from the zenith down to the glow above the horizon.
constexpr std::array<Rgb8, 14> kSky = {{{16, 12, 48},
                                        {26, 16, 64},
                                        {40, 20, 80},
                                        {58, 26, 94},
                                        {80, 32, 104},
                                        {104, 40, 110},
                                        {132, 50, 112},
                                        {160, 62, 108},
                                        {190, 80, 100},
                                        {214, 104, 88},
                                        {232, 132, 80},
                                        {244, 164, 84},
                                        {250, 196, 110},
                                        {252, 222, 150}}};
// The first row of each sky band; between two bands one row of checker.
constexpr std::array<int, 14> kSkyBands = {0, 22, 40, 56, 70, 83, 95, 106, 116, 125, 134, 142, 150, 158};
// Stone, shadow to sunlit; the sun is low on the right.
constexpr std::array<Rgb8, 10> kStone = {{{20, 14, 26},
                                          {34, 24, 38},
                                          {50, 34, 48},
                                          {68, 46, 56},
                                          {90, 60, 62},
                                          {114, 76, 68},
                                          {140, 94, 74},
                                          {168, 116, 82},
                                          {196, 140, 94},
                                          {220, 168, 112}}};
constexpr std::array<Rgb8, 6> kRoof = {
    {{24, 16, 30}, {44, 24, 40}, {66, 32, 46}, {92, 42, 50}, {120, 54, 54}, {150, 70, 60}}};
constexpr std::array<Rgb8, 5> kHill = {{{10, 8, 20}, {18, 14, 30}, {28, 20, 40}, {40, 28, 50}, {56, 36, 58}}};
constexpr std::array<Rgb8, 3> kWindow = {{{255, 230, 150}, {240, 180, 90}, {150, 92, 56}}};
constexpr std::array<Rgb8, 4> kSun = {{{255, 250, 224}, {255, 234, 170}, {252, 208, 128}, {246, 180, 100}}};

// ---------------------------------------------------------------- shapes
// A tower's shading across its 24 columns, left to right (stone ramp).
constexpr std::string_view kTowerColumns = "011122233344455566778898";
// The roof's rows, top to bottom: its half width, and its shading across.
constexpr std::array<int, 22> kRoofHalfWidth = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 14};
constexpr std::string_view kRoofColumns = "00111122223333444455554";  // sampled across the widest row
// Lit windows on a tower, as (column, row) of their top-left pixel; each is
// 3 wide and 5 tall with a rounded top set by hand.
constexpr std::array<std::array<int, 2>, 6> kWindows = {{{10, 6}, {14, 22}, {10, 38}, {5, 52}, {15, 64}, {10, 76}}};
constexpr std::array<std::string_view, 5> kWindowShape = {".1.", "101", "101", "111", "222"};
// The hill under the towers and the far shore: heights above the horizon
// every 16 columns, joined by straight runs.
constexpr std::array<int, 21> kHillHeights = {6,  8,  11, 15, 21, 28, 33, 36, 37, 37, 36,
                                              33, 27, 20, 14, 11, 9,  8,  8,  7,  6};
// The ripples of the lake: how far each water row is shifted sideways.
constexpr std::array<int, 12> kRipple = {0, 1, 1, 0, -1, -1, 0, 1, 2, 1, 0, -1};

constexpr int kTowerTop = 62, kTowerBase = 150;
constexpr std::array<int, 2> kTowerLeft = {118, 170};

struct Canvas {
  std::vector<Rgb8> pixels = std::vector<Rgb8>(size_t(kWidth) * kHeight);
  void Put(int x, int y, Rgb8 c) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels[size_t(y) * kWidth + x] = c;
  }
  Rgb8 At(int x, int y) const {
    return pixels[size_t(std::clamp(y, 0, kHeight - 1)) * kWidth + std::clamp(x, 0, kWidth - 1)];
  }
};

void PaintSky(Canvas& c) {
  for (int y = 0; y < kHorizon; ++y) {
    size_t band = 0;
    while (band + 1 < kSkyBands.size() && y >= kSkyBands[band + 1]) ++band;
    const bool seam = band + 1 < kSkyBands.size() && y == kSkyBands[band + 1] - 1;
    for (int x = 0; x < kWidth; ++x) c.Put(x, y, seam && (x + y) % 2 == 0 ? kSky[band + 1] : kSky[band]);
  }
}

void PaintSun(Canvas& c) {
  // Half widths of the sun's rows from its top; the outer pixel of each row
  // is the next ramp step out, so the rim is smoothed by hand.
  constexpr std::array<int, 15> kRows = {3, 5, 6, 7, 7, 8, 8, 8, 8, 8, 7, 7, 6, 5, 3};
  constexpr int cx = 246, top = 140;
  for (size_t r = 0; r < kRows.size(); ++r) {
    const int half = kRows[r];
    for (int dx = -half; dx <= half; ++dx) {
      const int edge = half - std::abs(dx);
      c.Put(cx + dx, top + int(r), kSun[edge == 0 ? 3 : edge == 1 ? 2 : (edge == 2 ? 1 : 0)]);
    }
  }
}

int HillHeight(int x) {
  const int i = std::clamp(x / 16, 0, int(kHillHeights.size()) - 2);
  const int a = kHillHeights[size_t(i)], b = kHillHeights[size_t(i) + 1];
  return a + (b - a) * (x - i * 16) / 16;
}

void PaintHill(Canvas& c) {
  for (int x = 0; x < kWidth; ++x) {
    const int h = HillHeight(x);
    const int top = kHorizon - h;
    // Where the outline steps up or down, an in-between pixel eases it.
    const int left = HillHeight(std::max(0, x - 1));
    if (left != h)
      c.Put(x, top - 1,
            Rgb8{uint8_t((kHill[3].r + kSky[13].r) / 2), uint8_t((kHill[3].g + kSky[13].g) / 2),
                 uint8_t((kHill[3].b + kSky[13].b) / 2)});
    for (int y = top; y < kHorizon; ++y) {
      const int depth = y - top;
      c.Put(x, y, kHill[depth < 1 ? 4 : depth < 3 ? 3 : depth < 7 ? 2 : depth < 14 ? 1 : 0]);
    }
  }
}

void PaintTower(Canvas& c, int left) {
  for (int y = kTowerTop; y < kTowerBase; ++y)
    for (int col = 0; col < int(kTowerColumns.size()); ++col) {
      int step = kTowerColumns[size_t(col)] - '0';
      // A darker course every ten rows, broken where the stones meet.
      if ((y - kTowerTop) % 10 == 9 && (col + (y / 10) * 5) % 8 != 0) step = std::max(0, step - 2);
      c.Put(left + col, y, kStone[size_t(step)]);
    }
  // Battlement: a row of merlons with the light on their right faces.
  for (int col = 0; col < int(kTowerColumns.size()); ++col) {
    if (col % 6 >= 4) continue;
    const int step = kTowerColumns[size_t(col)] - '0';
    for (int y = kTowerTop - 4; y < kTowerTop; ++y)
      c.Put(left + col, y, kStone[size_t(std::min(9, step + (col % 6 == 3)))]);
  }
  // The roof on top, from its tip; the widest row overhangs by two.
  const int mid = left + 12, roofTop = kTowerTop - 4 - int(kRoofHalfWidth.size());
  for (size_t r = 0; r < kRoofHalfWidth.size(); ++r) {
    const int half = kRoofHalfWidth[r];
    for (int dx = -half; dx < half || (half == 0 && dx == 0); ++dx) {
      const size_t across = size_t((dx + half) * int(kRoofColumns.size() - 1) / std::max(1, 2 * half));
      c.Put(mid + dx, roofTop + int(r), kRoof[size_t(kRoofColumns[across] - '0')]);
    }
  }
  for (const auto& w : kWindows)
    for (size_t r = 0; r < kWindowShape.size(); ++r)
      for (size_t k = 0; k < 3; ++k)
        if (kWindowShape[r][k] != '.')
          c.Put(left + w[0] + int(k), kTowerTop + w[1] + int(r), kWindow[size_t(kWindowShape[r][k] - '0')]);
}

void PaintBridge(Canvas& c) {
  const int x0 = kTowerLeft[0] + 24, x1 = kTowerLeft[1];
  for (int x = x0; x < x1; ++x) {
    // Deck, then an arch under it: deeper in the middle, set by hand.
    constexpr std::array<int, 28> kArch = {9, 7, 6, 5, 4, 4, 3, 3, 3, 2, 2, 2, 2, 2,
                                           2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 5, 6, 7, 9};
    const int under = kArch[size_t(std::clamp(x - x0, 0, 27))];
    for (int y = 84; y < 88 + under; ++y) c.Put(x, y, kStone[y == 84 ? 6 : y == 85 ? 4 : y < 88 ? 3 : 2]);
    c.Put(x, 88 + under, kStone[1]);
    if ((x - x0) % 4 == 1) c.Put(x, 83, kStone[5]);  // railing posts
  }
}

// The lake mirrors everything above the shore, a step darker, the rows
// shifted by the ripples.
void PaintLake(Canvas& c) {
  auto darker = [](Rgb8 p) { return Rgb8{uint8_t(p.r * 5 / 8), uint8_t(p.g * 5 / 8), uint8_t(p.b * 6 / 8 + 6)}; };
  for (int y = kHorizon; y < kHeight; ++y) {
    const int source = 2 * kHorizon - 1 - y;
    const int shift = kRipple[size_t(y % int(kRipple.size()))];
    for (int x = 0; x < kWidth; ++x) {
      Rgb8 p = darker(c.At(x + shift, source));
      // Every third water row a little lighter: the sheen on the wavelets.
      if (y % 3 == 0 && (x / 3 + y) % 5 == 0) p = c.At(x + shift, source);
      c.Put(x, y, p);
    }
  }
  for (int x = 0; x < kWidth; ++x) c.Put(x, kHorizon, kHill[0]);  // the wet shore line
}

}  // namespace

RgbImage RenderTwinTowers() {
  Canvas c;
  PaintSky(c);
  PaintSun(c);
  PaintHill(c);
  for (int left : kTowerLeft) PaintTower(c, left);
  PaintBridge(c);
  PaintLake(c);
  RgbImage img(kWidth * 2, kHeight * 2);
  for (int y = 0; y < kHeight * 2; ++y)
    for (int x = 0; x < kWidth * 2; ++x) {
      const Rgb8 p = c.At(x / 2, y / 2);
      img.at(x, y) = Rgb255(p.r, p.g, p.b);
    }
  return img;
}

}  // namespace art
