// Where the emulated screen sits in a host window, and which screen pixel a
// window point falls on. Pure functions, so the mapping is testable.
#pragma once

namespace platform {

struct Viewport {
  int x, y, width, height;  // in window pixels
};

// The largest 4:3 rectangle centred in the window (every mode is shown 4:3,
// as on a VGA monitor).
Viewport FitViewport(int windowWidth, int windowHeight);

struct ScreenPoint {
  int x, y;
};

// The screen pixel under window point (wx, wy) for a screen of
// screenWidth x screenHeight shown in the viewport; points outside the
// viewport map to the nearest edge pixel.
ScreenPoint WindowToScreen(const Viewport& viewport, int screenWidth, int screenHeight, int wx, int wy);

}  // namespace platform
