#include "pictures.h"

namespace art {

RgbImage RenderDeepSpace() {
  RgbImage img(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) img.at(x, y) = {0.1f, y / 480.f * 0.3f, x / 640.f};
  return img;
}

}  // namespace art
