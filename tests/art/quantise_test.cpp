// Colour reduction: fixed entries are kept, forbidden entries are never
// used, and gradients come out without bands.
#include <gtest/gtest.h>

#include <cmath>

#include "quantise.h"

namespace {

art::RgbImage Ramp(int width, int height, art::Rgb from, art::Rgb to) {
  art::RgbImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.at(x, y) = art::Mix(from, to, x / float(width - 1));
  return image;
}

TEST(Quantise, KeepsFixedEntriesAndAvoidsUnusableOnes) {
  art::RgbImage image = Ramp(256, 32, {0, 0, 0.2f}, {1, 0.8f, 0.3f});
  art::PaletteRules rules = art::PaletteRules::AllFree();
  rules.Fix(254, art::Rgb8From6(63, 63, 63), false);
  rules.Fix(7, art::Rgb8From6(10, 20, 30), true);
  const art::RgbImage* sources[] = {&image};
  art::Palette palette = art::BuildPalette(sources, rules);
  EXPECT_EQ(palette[254], art::Rgb8From6(63, 63, 63));
  EXPECT_EQ(palette[7], art::Rgb8From6(10, 20, 30));
  art::IndexedImage mapped = art::MapToPalette(image, palette, rules.usable, {});
  for (uint8_t p : mapped.pixels) ASSERT_NE(p, 254);
  // Every entry keeps the 6 bits the DAC shows: the low bits repeat the top.
  for (const art::Rgb8& c : palette) EXPECT_EQ(c.r & 3, c.r >> 6);
}

TEST(Quantise, DitheredRampFollowsTheSourceWithoutBands) {
  // Eight grey levels for a smooth ramp: without dither it shows eight
  // bands; with it, every 8x8 block averages to the ramp's own level.
  art::PaletteRules rules;
  for (int i = 0; i < 256; ++i) {
    int level = i < 8 ? i * 9 : 0;  // 0, 9, ..., 63 in DAC steps
    rules.Fix(i, art::Rgb8From6(level, level, level), i < 8);
  }
  art::RgbImage image = Ramp(512, 64, {0, 0, 0}, {1, 1, 1});
  const art::RgbImage* sources[] = {&image};
  art::Palette palette = art::BuildPalette(sources, rules);
  art::DitherOptions dither;
  dither.maxMixDistance = 80.f;
  art::IndexedImage mapped = art::MapToPalette(image, palette, rules.usable, dither);
  double worst = 0;
  for (int bx = 0; bx + 8 <= 512; bx += 8) {
    double shown = 0, wanted = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = bx; x < bx + 8; ++x) {
        shown += palette[mapped.at(x, y)].r;
        wanted += image.at(x, y).r * 255.0;
      }
    worst = std::max(worst, std::fabs(shown - wanted) / 64);
  }
  EXPECT_LT(worst, 4.0) << "an 8x8 block strays this far from the ramp (0..255)";
}

}  // namespace
