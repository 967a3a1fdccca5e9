#include "pictures.h"

#include "quantise.h"

namespace art {

const PictureRecipe* FindPicture(std::string_view fileName) {
  for (const PictureRecipe& r : kPictureRecipes)
    if (r.fileName == fileName) return &r;
  return nullptr;
}

IndexedImage MakePicture(const PictureRecipe& recipe) {
  DitherOptions dither;
  dither.maxMixDistance = recipe.maxMixDistance;
  return Quantise(recipe.render(), dither);
}

}  // namespace art
