// An X window manager is known by the window it names on the root window
// (_NET_SUPPORTING_WM_CHECK); that window must exist and name itself too,
// or the property was left behind by one that has gone.
#include "platform/hosts/sdl/window_manager.h"

#include <SDL_syswm.h>

#ifdef ZELTO_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

namespace {

#ifdef ZELTO_HAVE_X11
// The window named by `owner`'s _NET_SUPPORTING_WM_CHECK, or None.
Window CheckWindowOf(Display* display, Window owner, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  Window named = None;
  // Errors (a window gone meanwhile) go to the handler SDL installed.
  if (XGetWindowProperty(display, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data)
    named = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return named;
}

bool X11WindowManagerRuns(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  const Window named = CheckWindowOf(display, DefaultRootWindow(display), check);
  return named != None && CheckWindowOf(display, named, check) == named;
}
#endif

}  // namespace

bool WindowManagerTakesFullscreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return true;
#ifdef ZELTO_HAVE_X11
  if (info.subsystem == SDL_SYSWM_X11) return X11WindowManagerRuns(info.info.x11.display);
#endif
  return info.subsystem != SDL_SYSWM_X11;
}

}  // namespace platform
