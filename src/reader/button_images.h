// The lit forms of the menu buttons, made at build time by the art tool
// from the same render as the menu picture, so that each matches the
// unlit button in the picture. Each image is width x height palette
// indices of the menu picture, row by row from the top-left, no header.
#pragma once

#include <cstdint>

namespace reader {

extern const uint8_t kPicturesButtonImage[179 * 41];  // GRAPHIC, at (63,389)
extern const uint8_t kMusicButtonImage[149 * 42];     // MUSIC, at (279,390)
extern const uint8_t kExitButtonImage[110 * 38];      // EXIT, at (475,392)
extern const uint8_t kBackArrowImage[47 * 29];        // at (43,341)
extern const uint8_t kForwardArrowImage[48 * 26];     // at (560,343)

}  // namespace reader
