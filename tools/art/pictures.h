// The pictures other than the menu: the logo screen and the three
// gallery pictures, each rendered in true colour and reduced to its own
// palette.
#pragma once

#include <array>
#include <string_view>

#include "raster.h"

namespace art {

RgbImage RenderLogo();         // 640x480
RgbImage RenderDeepSpace();    // 640x480
RgbImage RenderTwinTowers();   // 640x480
RgbImage RenderJuliaGarden();  // 512x384

struct PictureRecipe {
  std::string_view fileName;
  bool interlaced;
  RgbImage (*render)();
  float maxMixDistance;  // how far apart two dithered colours may be
};

inline constexpr std::array<PictureRecipe, 4> kPictureRecipes = {{
    {"zltlogo.gif", false, RenderLogo, 40.f},
    {"deepsp.gif", false, RenderDeepSpace, 36.f},
    {"twintow.gif", true, RenderTwinTowers, 40.f},
    {"image.gif", false, RenderJuliaGarden, 40.f},
}};

const PictureRecipe* FindPicture(std::string_view fileName);
IndexedImage MakePicture(const PictureRecipe& recipe);

}  // namespace art
