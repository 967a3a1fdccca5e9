// Reduction of true-colour pictures to a 256-entry palette with 6-bit
// components: median cut over a colour histogram, refined by k-means, and
// mapping with an ordered two-colour dither that renders gradients without
// visible bands. The dither depends only on a pixel's colour and place,
// so two renders that agree in an area map to the same indices there.
#pragma once

#include <array>
#include <span>

#include "raster.h"

namespace art {

struct PaletteRules {
  // Entries whose colour is given beforehand; the others are chosen.
  std::array<bool, 256> fixed{};
  Palette fixedColours{};
  // Entries that picture pixels may be mapped to (fixed or chosen).
  std::array<bool, 256> usable{};

  static PaletteRules AllFree();
  void Fix(int index, Rgb8 colour, bool usableByPicture);
};

// Builds a palette for all `sources` together.
Palette BuildPalette(std::span<const RgbImage* const> sources, const PaletteRules& rules);

struct DitherOptions {
  bool enabled = true;
  // Largest distance (0..255 units) between two palette colours that the
  // dither may mix; mixing colours further apart than this shows as noise.
  float maxMixDistance = 48.f;
};

IndexedImage MapToPalette(const RgbImage& image, const Palette& palette, const std::array<bool, 256>& usable,
                          const DitherOptions& options);

}  // namespace art
