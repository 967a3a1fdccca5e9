// The desktop icon: the group's moth in gold on a night-blue tile.
#pragma once

#include "raster.h"

namespace art {

// A square icon of size x size pixels.
RgbImage RenderIcon(int size);

}  // namespace art
