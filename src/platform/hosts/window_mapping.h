// Where the emulated screen sits in a host window, and which screen pixel a
// window point falls on. Pure functions, so the mapping is testable.
#pragma once

#include <cstdint>

namespace platform {

struct Viewport {
  int x, y, width, height;  // in window pixels
  bool operator==(const Viewport&) const = default;
};

// The largest 4:3 rectangle centred in the window (every mode is shown 4:3,
// as on a VGA monitor).
Viewport FitViewport(int windowWidth, int windowHeight);

// Where a frame of frameWidth x frameHeight is shown. Without integerScale
// it is FitViewport. With it, the frame is shown at the largest whole
// multiple of its own size that fits, centred: every pixel of the mode
// covers the same square of window pixels (640x480 stays 4:3; 320x200 and
// 720x400 keep their own shape instead of being stretched to 4:3). A
// window smaller than the frame gets FitViewport.
Viewport PlaceFrame(int windowWidth, int windowHeight, int frameWidth, int frameHeight, bool integerScale);

struct WindowSize {
  int width, height;
};

// The window's size at start: 640x480 times `scale`; when no scale is set
// (0), the largest whole multiple of 640x480 that fits the desktop's usable
// area of usableWidth x usableHeight (at least 1x, also when the area is
// unknown: 0).
WindowSize StartWindowSize(int scale, int usableWidth, int usableHeight);

struct ScreenPoint {
  int x, y;
};

// The screen pixel under window point (wx, wy) for a screen of
// screenWidth x screenHeight shown in the viewport; points outside the
// viewport map to the nearest edge pixel.
ScreenPoint WindowToScreen(const Viewport& viewport, int screenWidth, int screenHeight, int wx, int wy);

// Where each colour component goes in a 32-bit window pixel.
struct PixelShifts {
  int red, green, blue;
};

struct WindowRows {
  int first, end;  // window rows first..end-1
};

// Frame rows top..bottom-1 (8-bit RGB, frameWidth wide) scaled
// nearest-neighbour into the viewport of a 32-bit pixel buffer (`pitch`
// pixels a row): window pixel (x, y) shows frame pixel ((x - vx) * fw / vw,
// (y - vy) * fh / vh), as WindowToScreen maps back. Answers the window rows
// written, so that only they need to reach the screen.
WindowRows ScaleRows(const uint8_t* rgb, int frameWidth, int frameHeight, int top, int bottom, const Viewport& viewport,
                     uint32_t* pixels, int pitch, PixelShifts shifts);

}  // namespace platform
