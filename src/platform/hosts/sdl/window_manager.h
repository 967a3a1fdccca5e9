// Whether a window manager takes the window's full-screen state.
#pragma once

#include <SDL.h>

namespace platform {

// True when a window manager runs that covers the screen with a window
// asking for it (on Wayland and under any X window manager that keeps the
// EWMH); false on a bare X server, where the window must place itself.
bool WindowManagerTakesFullscreen(SDL_Window* window);

}  // namespace platform
