// Checks an X screenshot (xwd) of the reader's window against the reader's
// own shot of its display: every pixel of the pointer, scaled into the
// window, must be on the X screen as the program drew it.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx/mouse.h"
#include "xwd_image.h"

// Usage: xwd_pointer_check ROOT.xwd SHOT.png POINTER_X POINTER_Y WINDOW_W WINDOW_H
// The window's place on the X screen is found, not assumed: without a window
// manager the server puts it where it likes.
int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s ROOT.xwd SHOT.png PX PY WW WH\n", argv[0]);
    return 2;
  }
  Image root, shot;
  if (!ReadXwd(argv[1], root) || !ReadPng(argv[2], shot)) {
    std::fprintf(stderr, "cannot read the screenshots\n");
    return 2;
  }
  const int px = std::atoi(argv[3]), py = std::atoi(argv[4]);
  const int ww = std::atoi(argv[5]), wh = std::atoi(argv[6]);
  // Every root pixel of the tip's colour is a candidate for the tip's cell.
  const uint8_t* tip = shot.at(px, py);
  const int tipX = (2 * px + 1) * ww / (2 * shot.width), tipY = (2 * py + 1) * wh / (2 * shot.height);
  int best = -1, checked = 0, bestX = 0, bestY = 0;
  for (int y = 0; y < root.height; ++y)
    for (int x = 0; x < root.width; ++x) {
      const uint8_t* p = root.at(x, y);
      if (p[0] != tip[0] || p[1] != tip[1] || p[2] != tip[2]) continue;
      const int matches = CountMatches(root, shot, px, py, x - tipX, y - tipY, ww, wh, checked);
      if (matches > best) best = matches, bestX = x - tipX, bestY = y - tipY;
    }
  // The pointer must stand out from what is around it in the program's shot.
  int distinct = 0;
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 16; ++column) {
      if (gfx::PointerImage[row * 16 + column] == 0) continue;
      const uint8_t* here = shot.at(px + column, py + row);
      const uint8_t* beside = shot.at(px + column > 40 ? px + column - 40 : px + column + 40, py + row);
      distinct += here[0] != beside[0] || here[1] != beside[1] || here[2] != beside[2];
    }
  std::printf("window at (%d, %d): %d of %d pointer pixels as drawn, %d stand out from the background\n", bestX, bestY,
              best, checked, distinct);
  return (best == checked && checked > 100 && distinct > checked / 2) ? 0 : 1;
}
