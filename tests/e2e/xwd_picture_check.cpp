// Checks that an X screenshot (xwd) shows the reader's whole picture in a
// given rectangle of the X screen, scaled from the reader's own shot, and
// the pointer where the X pointer put it: the window neither crops nor
// zooms, and the mouse maps onto what is shown.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "xwd_image.h"

namespace {

bool Same(const uint8_t* a, const uint8_t* b) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(a[c]) - int(b[c])) > 8) return false;
  return true;
}

struct Place {
  int x, y, width, height;  // the picture's rectangle on the X screen
  // The X screen pixel at the centre of screen pixel (sx, sy)'s cell.
  const uint8_t* At(const Image& root, const Image& shot, int sx, int sy) const {
    const int rx = x + (2 * sx + 1) * width / (2 * shot.width);
    const int ry = y + (2 * sy + 1) * height / (2 * shot.height);
    if (rx < 0 || ry < 0 || rx >= root.width || ry >= root.height) return nullptr;
    return root.at(rx, ry);
  }
};

// Every 4th coordinate and the last one, so that the edges are seen.
std::vector<int> Samples(int count) {
  std::vector<int> samples;
  for (int v = 0; v < count; v += 4) samples.push_back(v);
  if (samples.back() != count - 1) samples.push_back(count - 1);
  return samples;
}

bool NearPointer(int sx, int sy, int px, int py) {
  return sx >= px - 2 && sx < px + 18 && sy >= py - 2 && sy < py + 18;
}

}  // namespace

// Usage: xwd_picture_check ROOT.xwd SHOT.png X Y W H SHOT_PX SHOT_PY PX PY
// The picture should fill the rectangle (X, Y, W, H) of the X screen; the
// shot has its pointer at (SHOT_PX, SHOT_PY), the screen at (PX, PY).
int main(int argc, char** argv) {
  if (argc != 11) {
    std::fprintf(stderr, "usage: %s ROOT.xwd SHOT.png X Y W H SHOT_PX SHOT_PY PX PY\n", argv[0]);
    return 2;
  }
  Image root, shot;
  if (!ReadXwd(argv[1], root) || !ReadPng(argv[2], shot)) {
    std::fprintf(stderr, "cannot read the screenshots\n");
    return 2;
  }
  int numbers[8];
  for (int i = 0; i < 8; ++i) numbers[i] = std::atoi(argv[3 + i]);
  const Place place{numbers[0], numbers[1], numbers[2], numbers[3]};
  const int shotPx = numbers[4], shotPy = numbers[5], px = numbers[6], py = numbers[7];

  // The picture, edges included, away from both pointers.
  int sampled = 0, matched = 0;
  for (const int sy : Samples(shot.height))
    for (const int sx : Samples(shot.width)) {
      if (NearPointer(sx, sy, shotPx, shotPy) || NearPointer(sx, sy, px, py)) continue;
      ++sampled;
      const uint8_t* seen = place.At(root, shot, sx, sy);
      matched += seen != nullptr && Same(seen, shot.at(sx, sy));
    }
  // The pointer's drawn pixels, moved from where the shot has it.
  int pointerPixels = 0, pointerMatched = 0;
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 16; ++column) {
      if (gfx::PointerImage[row * 16 + column] == 0) continue;
      ++pointerPixels;
      const uint8_t* seen = place.At(root, shot, px + column, py + row);
      pointerMatched += seen != nullptr && Same(seen, shot.at(shotPx + column, shotPy + row));
    }
  std::printf("%d of %d picture samples and %d of %d pointer pixels as drawn\n", matched, sampled, pointerMatched,
              pointerPixels);
  return matched == sampled && pointerMatched == pointerPixels ? 0 : 1;
}
