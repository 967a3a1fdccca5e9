// The peer of bench/idle: a window with the reader's settings (its hints,
// a 960x720 resizable window, the default renderer, a 640x480 RGB24
// streaming texture drawn into the window's largest 4:3 rectangle) and a
// display loop at a fixed rate that does the least such a loop can. By
// default it presents only what changed, and nothing changes: each frame
// it wakes once at the frame's time, takes the window's events and sleeps
// again. With --every-frame it uploads and presents the whole frame every
// frame, as a program that does not look for changes would; --rows N
// changes N rows a frame (a meter, say) and uploads only those. --surface
// draws into the window's surface instead of through a renderer, scaled
// nearest-neighbour, and updates only the window rectangles that changed.
// Usage: idle_baseline [--every-frame | --rows N] [--surface] [HZ]
//   (70.086 Hz by default)
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Shown {
  int x, y, width, height;
};

// The window's largest 4:3 rectangle, centred.
Shown ShownRectangle(int width, int height) {
  const int shownWidth = std::min(width, height * 4 / 3);
  const int shownHeight = shownWidth * 3 / 4;
  return {(width - shownWidth) / 2, (height - shownHeight) / 2, shownWidth, shownHeight};
}

void PresentThroughRenderer(SDL_Renderer* renderer, SDL_Texture* texture, const std::vector<uint8_t>& frame, int top,
                            int rows) {
  const SDL_Rect changed{0, top, kWidth, rows};
  SDL_UpdateTexture(texture, &changed, frame.data() + size_t(top) * kWidth * 3, kWidth * 3);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  const Shown shown = ShownRectangle(width, height);
  const SDL_Rect target{shown.x, shown.y, shown.width, shown.height};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &target);
  SDL_RenderPresent(renderer);
}

// Rows top..top+rows-1 of the frame, scaled nearest-neighbour into the
// window's surface (32 bits a pixel), and only the window rows they cover
// sent to the window system.
void PresentThroughSurface(SDL_Window* window, const std::vector<uint8_t>& frame, int top, int rows, bool clear) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->format->BytesPerPixel != 4) return;
  const Shown shown = ShownRectangle(surface->w, surface->h);
  if (clear) SDL_FillRect(surface, nullptr, 0);
  const SDL_PixelFormat* format = surface->format;
  const int first = (top * shown.height + kHeight - 1) / kHeight;
  const int end = ((top + rows) * shown.height + kHeight - 1) / kHeight;
  for (int y = first; y < end; ++y) {
    const uint8_t* in = frame.data() + size_t(y * kHeight / shown.height) * kWidth * 3;
    auto* out =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + size_t(shown.y + y) * surface->pitch) +
        shown.x;
    for (int x = 0; x < shown.width; ++x) {
      const uint8_t* rgb = in + (x * kWidth / shown.width) * 3;
      out[x] =
          uint32_t{rgb[0]} << format->Rshift | uint32_t{rgb[1]} << format->Gshift | uint32_t{rgb[2]} << format->Bshift;
    }
  }
  const SDL_Rect changed =
      clear ? SDL_Rect{0, 0, surface->w, surface->h} : SDL_Rect{shown.x, shown.y + first, shown.width, end - first};
  SDL_UpdateWindowSurfaceRects(window, &changed, 1);
}

}  // namespace

int main(int argc, char** argv) {
  int changedRows = 0;
  bool throughSurface = false;
  double hertz = 70.086;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--every-frame") == 0)
      changedRows = kHeight;
    else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
      changedRows = std::clamp(std::atoi(argv[++i]), 1, kHeight);
    else if (std::strcmp(argv[i], "--surface") == 0)
      throughSurface = true;
    else
      hertz = std::atof(argv[i]);
  }
  if (hertz <= 0) {
    std::fprintf(stderr, "usage: idle_baseline [--every-frame | --rows N] [--surface] [HZ]\n");
    return 1;
  }
  std::signal(SIGTERM, [](int) { stopRequested = 1; });
  std::signal(SIGINT, [](int) { stopRequested = 1; });
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The window system's own shared-memory images, not a texture that a
  // renderer draws whole at every update.
  if (throughSurface) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "idle_baseline: %s\n", SDL_GetError());
    return 2;
  }
  SDL_Window* window =
      SDL_CreateWindow("idle_baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window && !throughSurface ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
               : nullptr;
  if (!window || (!throughSurface && !texture)) {
    std::fprintf(stderr, "idle_baseline: %s\n", SDL_GetError());
    return 2;
  }
  SDL_ShowCursor(SDL_DISABLE);
  std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 3);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 / 3);
  auto present = [&](int top, int rows, bool whole) {
    if (throughSurface)
      PresentThroughSurface(window, frame, top, rows, whole);
    else
      PresentThroughRenderer(renderer, texture, frame, top, rows);
  };
  present(0, kHeight, true);

  const auto period =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1 / hertz));
  auto next = std::chrono::steady_clock::now();
  bool mustRedraw = false;
  int top = 0;
  while (!stopRequested) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) stopRequested = 1;
      if (event.type == SDL_WINDOWEVENT) mustRedraw = true;
    }
    if (mustRedraw) {
      present(0, kHeight, true);
    } else if (changedRows > 0) {
      // The changed rows wander down the frame, each time with new colours.
      top = (top + changedRows) % (kHeight - changedRows + 1);
      for (int y = top; y < top + changedRows; ++y) ++frame[size_t(y) * kWidth * 3];
      present(top, changedRows, false);
    }
    mustRedraw = false;
    next += period;
    std::this_thread::sleep_until(next);
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
