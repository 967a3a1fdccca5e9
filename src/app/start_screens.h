// The two screens of the start-up: the logo, and the main menu's picture
// with its labels, saved into the screen stores the other screens restore.
#pragma once

#include <cstddef>
#include <cstdint>

namespace app {

struct MainMenuItem {
  const char* label;
  uint16_t x1, y1, x2, y2;  // the label's origin is the hot rectangle's top-left corner
};

// In the order the main loop tests them.
inline constexpr MainMenuItem kMainMenuItems[] = {
    {"editorial", 240, 125, 410, 150}, {"scene newz", 210, 155, 440, 180}, {"interviews", 225, 185, 425, 210},
    {"articles", 245, 215, 395, 240},  {"corners", 250, 245, 395, 270},    {"other stuff", 210, 275, 435, 300},
};

// The labels' actions, in table order: two texts opened straight from the
// menu (the editorial, the scene news), then the four section lists.
struct SectionCall {
  uint8_t first, last;
  uint16_t baseY;
};
inline constexpr size_t kFirstSectionItem = 2;
inline constexpr SectionCall kSections[] = {{1, 3, 160}, {4, 12, 110}, {13, 19, 130}, {20, 26, 130}};

inline constexpr uint8_t kLabelColour = 254;

// Fades the logo in, waits for a key or a click, fades it out; the keys
// typed meanwhile are thrown away.
void ShowLogoScreen();
// Decodes the menu picture unseen, keeps it bare in XmsMem and with its
// labels in GalSav, copies the page bar's strip into StripBuffer, fades in.
void BuildMenuScreen();

}  // namespace app
