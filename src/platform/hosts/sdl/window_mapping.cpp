/*
 * Integer geometry that centres the emulated picture in a host window and maps window points back
 * onto it. A viewport is worked out first, and WindowToScreen then needs that same viewport to
 * undo the placement. No state is kept between calls.
 */
#include "platform/hosts/sdl/window_mapping.h"

#include <algorithm>

namespace platform {

Viewport FitViewport(int windowWidth, int windowHeight) {
  if (windowWidth <= 0 || windowHeight <= 0) return {0, 0, 0, 0};
  int width = windowWidth;
  int height = width * 3 / 4;
  // Width is tried first and height takes over when the result is too tall: 1000x600 gives 750
  // rows, so it becomes 800x600 at x 100.
  if (height > windowHeight) {
    height = windowHeight;
    width = height * 4 / 3;
  }
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

Viewport PlaceFrame(int windowWidth, int windowHeight, int frameWidth, int frameHeight, bool integerScale) {
  if (!integerScale || frameWidth <= 0 || frameHeight <= 0) return FitViewport(windowWidth, windowHeight);
  // The tighter direction decides: a 640x480 frame in 1300x1000 gets factor 2, so 1280x960 at (10,
  // 20).
  const int factor = std::min(windowWidth / frameWidth, windowHeight / frameHeight);
  if (factor < 1) return FitViewport(windowWidth, windowHeight);
  const int width = frameWidth * factor;
  const int height = frameHeight * factor;
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

WindowSize StartWindowSize(int scale) {
  if (scale <= 0) return {960, 720};
  return {640 * scale, 480 * scale};
}

ScreenPoint WindowToScreen(const Viewport& viewport, int screenWidth, int screenHeight, int wx, int wy) {
  if (viewport.width <= 0 || viewport.height <= 0) return {0, 0};
  // Integer arithmetic: window pixel column c covers screen columns
  // c * sw / vw, the same cells the nearest-neighbour scaler paints.
  const long long sx = (static_cast<long long>(wx - viewport.x) * screenWidth) / viewport.width;
  const long long sy = (static_cast<long long>(wy - viewport.y) * screenHeight) / viewport.height;
  // The clamp needs a screen at least one pixel wide, or its bounds would cross.
  const int x = static_cast<int>(std::clamp<long long>(wx < viewport.x ? 0 : sx, 0, screenWidth - 1));
  const int y = static_cast<int>(std::clamp<long long>(wy < viewport.y ? 0 : sy, 0, screenHeight - 1));
  return {x, y};
}

}  // namespace platform
