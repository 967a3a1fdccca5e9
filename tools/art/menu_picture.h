// The main-menu picture and the lit forms of its buttons, drawn by one
// renderer so that lit and unlit buttons match pixel for pixel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "raster.h"

namespace art::menu {

struct ButtonSpot {
  const char* name;
  int x1, y1, x2, y2;  // inclusive
  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
};

enum ButtonId { kPictures, kMusic, kExit, kBack, kForward, kButtonCount };

inline constexpr std::array<ButtonSpot, kButtonCount> kButtonSpots = {{
    {"pictures", 63, 389, 241, 429},
    {"music", 279, 390, 427, 431},
    {"exit", 475, 392, 584, 429},
    {"back", 43, 341, 89, 369},
    {"forward", 560, 343, 607, 368},
}};

// Where the program draws over the picture.
struct Area {
  int x1, y1, x2, y2;
};
inline constexpr Area kLabelArea{210, 125, 440, 300};
inline constexpr Area kTextArea{50, 120, 639, 316};
inline constexpr Area kPageStrip{100, 349, 540, 363};

// Label origins in menu order.
struct LabelSpot {
  const char* text;
  int x, y;
};
inline constexpr std::array<LabelSpot, 6> kLabels = {{
    {"editorial", 240, 125},
    {"scene newz", 210, 155},
    {"interviews", 225, 185},
    {"articles", 245, 215},
    {"corners", 250, 245},
    {"other stuff", 210, 275},
}};

// True-colour render of the picture with all buttons lit or all unlit.
RgbImage RenderMenuPicture(bool lit);

struct MenuArt {
  IndexedImage face;
  // Lit buttons, row by row, indices into the face's palette.
  std::array<std::vector<uint8_t>, kButtonCount> litButtons;
};

MenuArt BuildMenuArt();

}  // namespace art::menu
