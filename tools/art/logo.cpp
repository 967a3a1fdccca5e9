#include "pictures.h"

namespace art {

RgbImage RenderLogo() {
  RgbImage img(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) img.at(x, y) = {x / 640.f, y / 480.f, 0.5f};
  return img;
}

}  // namespace art
