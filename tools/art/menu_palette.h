// The palette entries of the menu picture that the reader draws with, and
// the colours the picture gives them.
#pragma once

#include <array>
#include <cstdint>

#include "raster.h"

namespace art::menu {

struct PaletteRole {
  uint8_t index;
  Rgb8 colour;
  bool pictureMayUse;  // false where the program changes the entry itself
  const char* role;
};

// Text colours selected by the in-text colour codes 1..8.
inline constexpr std::array<uint8_t, 8> kCodeColours = {254, 251, 249, 252, 32, 147, 214, 190};
// Shades of the mouse pointer, light to dark.
inline constexpr std::array<uint8_t, 8> kPointerShades = {190, 156, 120, 116, 80, 40, 240, 236};
// Label rim: light, upper, lower and dark bevel tones, outline, shadow.
inline constexpr uint8_t kRimLight = 245, kRimUpper = 45, kRimLower = 49, kRimDark = 130;
inline constexpr uint8_t kLabelOutline = 7, kLabelShadow = 8;
inline constexpr uint8_t kHighlight = 251;  // lit label, page bar, low VU levels
inline constexpr uint8_t kFlash = 253, kText = 254, kWhite = 255, kBlack = 0;

const std::array<PaletteRole, 24>& Roles();

}  // namespace art::menu
