#include "menu_palette.h"

namespace art::menu {

namespace {

Rgb8 C(int r, int g, int b) { return Snap6(Rgb255(r, g, b)); }

}  // namespace

const std::array<PaletteRole, 24>& Roles() {
  static const std::array<PaletteRole, 24> roles = {{
      {kBlack, C(0, 0, 0), true, "black"},
      {kFlash, C(255, 255, 0), false, "page bar flash (set by the program)"},
      {kText, C(255, 255, 255), false, "text (set by the program)"},
      {kWhite, C(255, 255, 255), true, "white (set by the program)"},
      {kHighlight, C(255, 198, 64), true, "lit label, colour code 2, page bar, VU low"},
      {249, C(255, 96, 80), true, "colour code 3, VU peak"},
      {252, C(120, 232, 112), true, "colour code 4"},
      {32, C(80, 200, 255), true, "colour code 5, VU middle"},
      {147, C(255, 124, 220), true, "colour code 6"},
      {214, C(184, 164, 255), true, "colour code 7"},
      {190, C(172, 198, 236), true, "colour code 8, pointer body"},
      {156, C(136, 152, 184), true, "pointer edge"},
      {120, C(108, 120, 152), true, "pointer shade"},
      {116, C(92, 104, 136), true, "pointer shade"},
      {80, C(64, 72, 100), true, "pointer dark edge"},
      {40, C(36, 40, 60), true, "pointer darkest edge"},
      {240, C(26, 28, 44), true, "pointer shadow"},
      {236, C(16, 18, 30), true, "pointer shadow"},
      {kRimLight, C(218, 228, 246), true, "label rim, lit side"},
      {kRimUpper, C(156, 170, 208), true, "label rim, upper"},
      {kRimLower, C(100, 110, 156), true, "label rim, lower"},
      {kRimDark, C(58, 64, 106), true, "label rim, dark side"},
      {kLabelOutline, C(12, 12, 28), true, "label outline"},
      {kLabelShadow, C(2, 3, 10), true, "label shadow"},
  }};
  return roles;
}

}  // namespace art::menu
