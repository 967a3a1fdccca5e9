#include "pictures.h"

#include "quantise.h"

namespace art {

const PictureRecipe* FindPicture(std::string_view fileName) {
  for (const PictureRecipe& r : kPictureRecipes)
    if (r.fileName == fileName) return &r;
  return nullptr;
}

IndexedImage MakePicture(const PictureRecipe& recipe) {
  // Entry 0 is black: the screen is cleared to colour 0 before a picture
  // is drawn, so whatever a smaller picture leaves free shows entry 0.
  PaletteRules rules = PaletteRules::AllFree();
  rules.Fix(0, Rgb8{0, 0, 0}, true);
  RgbImage image = recipe.render();
  const RgbImage* sources[] = {&image};
  Palette palette = BuildPalette(sources, rules);
  DitherOptions dither;
  dither.maxMixDistance = recipe.maxMixDistance;
  return MapToPalette(image, palette, rules.usable, dither);
}

}  // namespace art
