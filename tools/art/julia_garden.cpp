#include "pictures.h"

namespace art {

RgbImage RenderJuliaGarden() {
  RgbImage img(512, 384);
  for (int y = 0; y < 384; ++y)
    for (int x = 0; x < 512; ++x) img.at(x, y) = {0.2f, x / 512.f, y / 384.f};
  return img;
}

}  // namespace art
