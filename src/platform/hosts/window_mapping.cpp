#include "platform/hosts/window_mapping.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

Viewport FitViewport(int windowWidth, int windowHeight) {
  if (windowWidth <= 0 || windowHeight <= 0) return {0, 0, 0, 0};
  int width = windowWidth;
  int height = width * 3 / 4;
  if (height > windowHeight) {
    height = windowHeight;
    width = height * 4 / 3;
  }
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

Viewport PlaceFrame(int windowWidth, int windowHeight, int frameWidth, int frameHeight, bool integerScale) {
  if (!integerScale || frameWidth <= 0 || frameHeight <= 0) return FitViewport(windowWidth, windowHeight);
  const int factor = std::min(windowWidth / frameWidth, windowHeight / frameHeight);
  if (factor < 1) return FitViewport(windowWidth, windowHeight);
  const int width = frameWidth * factor;
  const int height = frameHeight * factor;
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

WindowSize StartWindowSize(int scale, int usableWidth, int usableHeight) {
  if (scale <= 0) scale = std::max(1, std::min(usableWidth / 640, usableHeight / 480));
  return {640 * scale, 480 * scale};
}

ScreenPoint WindowToScreen(const Viewport& viewport, int screenWidth, int screenHeight, int wx, int wy) {
  if (viewport.width <= 0 || viewport.height <= 0) return {0, 0};
  // Integer arithmetic: window pixel column c covers screen columns
  // c * sw / vw, the same cells the nearest-neighbour scaler paints.
  const long long sx = (static_cast<long long>(wx - viewport.x) * screenWidth) / viewport.width;
  const long long sy = (static_cast<long long>(wy - viewport.y) * screenHeight) / viewport.height;
  const int x = static_cast<int>(std::clamp<long long>(wx < viewport.x ? 0 : sx, 0, screenWidth - 1));
  const int y = static_cast<int>(std::clamp<long long>(wy < viewport.y ? 0 : sy, 0, screenHeight - 1));
  return {x, y};
}

WindowRows ScaleRows(const uint8_t* rgb, int frameWidth, int frameHeight, int top, int bottom, const Viewport& viewport,
                     uint32_t* pixels, int pitch, PixelShifts shifts) {
  if (viewport.width <= 0 || viewport.height <= 0 || frameWidth <= 0 || frameHeight <= 0) return {0, 0};
  // Window row y shows frame row (y - vy) * fh / vh: the first window row
  // at or past a frame row r is ceil(r * vh / fh).
  auto firstRowOf = [&](int row) {
    return viewport.y +
           static_cast<int>((static_cast<long long>(row) * viewport.height + frameHeight - 1) / frameHeight);
  };
  const WindowRows rows{firstRowOf(top), firstRowOf(bottom)};
  std::vector<int> column(size_t(viewport.width));
  for (int x = 0; x < viewport.width; ++x)
    column[size_t(x)] = static_cast<int>(static_cast<long long>(x) * frameWidth / viewport.width) * 3;
  int lastRow = -1;
  const uint32_t* lastOut = nullptr;
  for (int y = rows.first; y < rows.end; ++y) {
    const int row = static_cast<int>(static_cast<long long>(y - viewport.y) * frameHeight / viewport.height);
    uint32_t* out = pixels + static_cast<long long>(y) * pitch + viewport.x;
    if (row == lastRow) {
      std::memcpy(out, lastOut, size_t(viewport.width) * 4);  // a frame row shown on several window rows
      continue;
    }
    const uint8_t* in = rgb + static_cast<size_t>(row) * frameWidth * 3;
    for (int x = 0; x < viewport.width; ++x) {
      const uint8_t* pixel = in + column[size_t(x)];
      out[x] =
          uint32_t{pixel[0]} << shifts.red | uint32_t{pixel[1]} << shifts.green | uint32_t{pixel[2]} << shifts.blue;
    }
    lastRow = row;
    lastOut = out;
  }
  return rows;
}

}  // namespace platform
