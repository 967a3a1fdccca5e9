// A real window: SDL2 shows the machine's display at every retrace, feeds it
// the host's keyboard and mouse, and plays the PC speaker.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/harness/screenshot.h"
#include "platform/harness/script.h"
#include "platform/hosts/host_input.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/sdl/window_icon.h"
#include "platform/hosts/sdl/window_manager.h"
#include "platform/hosts/window_mapping.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc_keys.h"

namespace platform {

namespace {

// SDL's scan codes are the USB keyboard usages.
const PcKey* FindKey(SDL_Scancode code) { return FindPcKeyByUsbUsage(static_cast<uint16_t>(code)); }

constexpr int kSampleRate = 44100;

class SdlHost final : public Host {
 public:
  SdlHost() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Without vsync the frame goes into the window's own surface, which
    // the window system takes in shared memory and only where it changed;
    // SDL would otherwise draw that surface through a renderer, whole.
    if (!hostSettings.vsync) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "zelto: cannot open a window (%s); ZELTO_HOST=headless runs without one\n", SDL_GetError());
      std::exit(2);
    }
    RefuseInvisibleDisplay();
    // A fixed scale keeps the window at its size; without one it is
    // resizable and the picture follows, and opens at the largest whole
    // scale the desktop holds.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {};
    const WindowSize size = StartWindowSize(hostSettings.windowScale, usable.w, usable.h);
    window_ = SDL_CreateWindow("zelto", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                               hostSettings.windowScale > 0 ? 0 : SDL_WINDOW_RESIZABLE);
    if (window_) SetIcon();
    if (window_ && hostSettings.vsync) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!window_ || (hostSettings.vsync && !renderer_)) {
      std::fprintf(stderr, "zelto: cannot open a window (%s)\n", SDL_GetError());
      std::exit(2);
    }
    SDL_ShowCursor(SDL_DISABLE);
    // The display's refresh, 60 Hz when the system does not say.
    SDL_DisplayMode display{};
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &display) == 0 && display.refresh_rate > 0)
      displayPeriod_ = kSecond / display.refresh_rate;
    if (hostSettings.startFullscreen) ToggleFullscreen();
    StartHostInput();
    start_ = std::chrono::steady_clock::now();
  }

  ~SdlHost() override {
    CloseSound();
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool RealTime() const override { return true; }

  // What the journal gets and the user sees when no terminal is there.
  void ShowFailure(const std::string& title, const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    if (window_) SDL_SetWindowGrab(window_, SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    // X11's box needs the server's core fonts (xfonts-base); Wayland's,
    // zenity or kdialog.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), window_) != 0)
      std::fprintf(stderr, "zelto: no message box could be shown (%s)\n", SDL_GetError());
  }

  Nanos Clock() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
  }

  void SleepUntil(Nanos when) override {
    if (when > Clock()) std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(when));
  }

  // Waits for the host's next event (SDL sleeps on the window system's
  // connection) for the time to `when` rounded up to whole milliseconds, in
  // one wake-up: a loop that only polls sees the retrace edge up to a
  // millisecond late, and nothing it shows changes in between. An event
  // that comes is left in SDL's queue for the next pump, which reads it at
  // once with all that follow it into the input queue (host_input.h): the
  // machine takes it in at the next retrace start.
  void IdleUntil(Nanos when) override {
    const Nanos now = Clock();
    if (when <= now) return;
    const int ms = static_cast<int>((when - now + 999'999) / 1'000'000);
    if (SDL_WaitEventTimeout(nullptr, ms) == 1) lastPump_ = kNoPumpYet;
  }

  void PumpEvents() override {
    TakeSignalRequests();
    // Loops poll the mouse many times a millisecond; the host's event queue
    // is read at most every 4 ms (a quarter of a frame), which no user can
    // tell apart.
    const Nanos now = Clock();
    if (now - lastPump_ < 4'000'000) return;
    lastPump_ = now;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    CloseSilentSpeaker(now);
  }

  void Present() override {
    // Only what changed is composed and sent to the window, and a frame in
    // which nothing changed is not drawn at all, unless the window was
    // exposed or resized: the idle menu then costs a comparison of its
    // video memory a retrace.
    // A mode faster than the display drops frames evenly (one in seven of
    // 70 Hz text mode on 60 Hz); what changed in one shows in the next.
    if (!ShownOnDisplay(machine.frameCounter, RetracePeriod(machine.mode), displayPeriod_)) return;
    const FrameChange change = TakeShownChange(shownInputs_);
    if (!change.Any() && !mustRedraw_) return;
    ComposeChange(frame_, change);
    if (renderer_)
      PresentThroughRenderer(change);
    else
      PresentThroughSurface(change);
    mustRedraw_ = false;
  }

  void PresentThroughSurface(const FrameChange& change) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const Viewport viewport = ShownViewport(surface->w, surface->h);
    const bool everything = mustRedraw_ || surface != shownSurface_ || viewport != shownViewport_;
    shownSurface_ = surface;
    shownViewport_ = viewport;
    if (everything) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (surface->format->BytesPerPixel != 4) {
      // Not a 32-bit window: SDL scales the whole frame.
      SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(frame_.rgb.data(), frame_.width, frame_.height, 24,
                                                               frame_.width * 3, SDL_PIXELFORMAT_RGB24);
      SDL_Rect target{viewport.x, viewport.y, viewport.width, viewport.height};
      if (source) SDL_BlitScaled(source, nullptr, surface, &target);
      SDL_FreeSurface(source);
      SDL_UpdateWindowSurface(window_);
      return;
    }
    const PixelShifts shifts{surface->format->Rshift, surface->format->Gshift, surface->format->Bshift};
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    std::vector<SDL_Rect> rects;
    for (const RowBand& band : BandsToSend(change, frame_.height, everything)) {
      const WindowRows rows = ScaleRows(frame_.rgb.data(), frame_.width, frame_.height, band.top, band.bottom, viewport,
                                        static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, shifts);
      if (rows.end > rows.first) rects.push_back({viewport.x, rows.first, viewport.width, rows.end - rows.first});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (everything)
      SDL_UpdateWindowSurface(window_);
    else if (!rects.empty())
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }

  // With vsync: the changed bands go into the texture, and the renderer
  // draws the whole window on the display's refresh.
  void PresentThroughRenderer(const FrameChange& change) {
    bool everything = mustRedraw_;
    if (!texture_ || textureWidth_ != frame_.width || textureHeight_ != frame_.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, frame_.width, frame_.height);
      textureWidth_ = frame_.width;
      textureHeight_ = frame_.height;
      everything = true;
    }
    for (const RowBand& band : BandsToSend(change, frame_.height, everything)) {
      const SDL_Rect rows{0, band.top, frame_.width, band.bottom - band.top};
      SDL_UpdateTexture(texture_, &rows, frame_.rgb.data() + size_t(band.top) * frame_.width * 3, frame_.width * 3);
    }
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const Viewport viewport = ShownViewport(width, height);
    const SDL_Rect target{viewport.x, viewport.y, viewport.width, viewport.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
  }

  void StartTone(uint16_t hertz) override {
    if (hertz == 0 && !audio_) return;  // nothing sounds
    if (!OpenAudio()) return;
    SDL_LockAudioDevice(audio_);
    toneHertz_ = hertz;
    SDL_UnlockAudioDevice(audio_);
    toneStoppedAt_ = hertz == 0 ? Clock() : -1;
  }

  // The speaker's device plays silence on a thread of its own, waking many
  // times a frame: a second after the last tone stopped it is closed, and
  // the next tone opens it again.
  void CloseSilentSpeaker(Nanos now) {
    if (!audio_ || toneStoppedAt_ < 0 || now - toneStoppedAt_ < kSecond) return;
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    toneStoppedAt_ = -1;
  }

  void StopTone() override { StartTone(0); }

  // No device is said once on standard error: the program itself only
  // shows NO MUSIC.
  bool SoundDevicePresent() override {
    const bool initialised = InitAudio();
    if (initialised && SDL_GetNumAudioDevices(0) != 0) return true;
    if (!toldNoSound_)
      std::fprintf(stderr, "zelto: no sound device (%s): the music stays off\n",
                   initialised ? "the system offers no audio output" : SDL_GetError());
    toldNoSound_ = true;
    return false;
  }

  // The module player's own device, in the sound card's format; SDL
  // converts to whatever the host takes. Its callback runs on SDL's audio
  // thread and takes the samples from FillSound.
  audio::Result OpenSound(const audio::OutputFormat& format) override {
    CloseSound();
    if (!InitAudio()) return {audio::Failure::DeviceRefused, SDL_GetError()};
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.rate);
    want.format = format.sixteenBit ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = format.stereo ? 2 : 1;
    want.samples = SoundBufferFrames(format.rate);
    want.callback = [](void*, Uint8* stream, int length) { FillSound(stream, static_cast<size_t>(length)); };
    music_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!music_) return {audio::Failure::DeviceRefused, SDL_GetError()};
    SDL_PauseAudioDevice(music_, 0);
    return {};
  }

  void CloseSound() override {
    if (music_) SDL_CloseAudioDevice(music_);
    music_ = 0;
  }

  Nanos ThreadCpuTime() override {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return Nanos{t.tv_sec} * kSecond + t.tv_nsec;
  }

  void CloseRequested(int requests) override { EndOnSecondCloseRequest(requests); }

 private:
  // Without a display SDL falls back to its offscreen driver, and the
  // reader would run unseen and never end: unless SDL_VIDEODRIVER asks for
  // such a driver on purpose, that is the end of the start.
  static void RefuseInvisibleDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return;
    if (driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return;
    std::fprintf(stderr,
                 "zelto: there is no display to open a window on (no X server at DISPLAY, no Wayland "
                 "compositor); ZELTO_HOST=headless runs without one\n");
    SDL_Quit();
    std::exit(2);
  }

  void SetIcon() {
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(kWindowIcon), kWindowIconSize, kWindowIconSize, 24,
                                           kWindowIconSize * 3, SDL_PIXELFORMAT_RGB24);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT: {
        InputEvent close;
        close.record = "close";
        QueueHostInput(close);
        break;
      }
      case SDL_WINDOWEVENT: mustRedraw_ = true; break;
      case SDL_KEYDOWN: OnKeyDown(event.key); break;
      case SDL_KEYUP:
        if (const PcKey* key = FindKey(event.key.keysym.scancode)) {
          const std::string name = ScriptKeyName(key->makeCode, KeyCharacter(event.key));
          QueueHostInput(KeyUpEvent(key->makeCode, name.empty() ? "" : "keyup " + name));
        }
        break;
      case SDL_TEXTINPUT: {
        InputEvent text = TextEvent(Utf8ToCp866(event.text.text));
        // A key the script names already brings its character on replay.
        if (text.text.size() == 1 && static_cast<uint8_t>(text.text[0]) == typedByKey_) {
          typedByKey_ = 0;
        } else {
          text.record = "type " + std::string(event.text.text);
        }
        QueueHostInput(text);
        break;
      }
      case SDL_MOUSEMOTION: MovePointer(event.motion.x, event.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                           : event.button.button == SDL_BUTTON_RIGHT ? 1
                                                                     : -1;
        // The pointer where the button went, in case no motion said so.
        MovePointer(event.button.x, event.button.y);
        if (button >= 0) QueueHostInput(ButtonEvent(button, event.type == SDL_MOUSEBUTTONDOWN));
        break;
      }
      default: break;
    }
  }

  // The recording key: a video into the current directory, said in the
  // title while it runs.
  void ToggleVideo() {
#ifdef ZELTO_VIDEO
    if (VideoRecording()) {
      StopVideoInFolder();
      SDL_SetWindowTitle(window_, "zelto");
      return;
    }
    if (const std::string name = StartVideoInFolder(hostSettings.video); !name.empty())
      SDL_SetWindowTitle(window_, ("zelto - recording " + name).c_str());
#else
    std::fprintf(stderr, "zelto: this build records no videos\n");
#endif
  }

  void OnKeyDown(const SDL_KeyboardEvent& key) {
    // Alt+Enter belongs to the window, not to the program; its release
    // and Ctrl+F5's then find no press in the machine and stay out too.
    if (key.keysym.scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT)) {
      if (!key.repeat) ToggleFullscreen();
      return;
    }
    if (key.keysym.scancode == SDL_SCANCODE_F5 && (key.keysym.mod & KMOD_CTRL)) {
      // Ctrl+F5 a screenshot, Ctrl+Alt+F5 a video, as in the best-known DOS
      // emulator. X servers and Wayland desktops keep Ctrl+Alt+F5 to switch
      // to a console, so Ctrl+Shift+F5 records too.
      if (key.repeat) return;
      if (key.keysym.mod & (KMOD_ALT | KMOD_SHIFT)) {
        ToggleVideo();
      } else {
        TakeScreenshot(frame_);
      }
      return;
    }
    const PcKey* pcKey = FindKey(key.keysym.scancode);
    if (!pcKey) return;
    const bool buffered = BufferedFromKeyEvent(*pcKey);
    const std::string name = ScriptKeyName(pcKey->makeCode, KeyCharacter(key));
    if (!name.empty()) typedByKey_ = buffered ? 0 : (name == "Space" ? ' ' : KeyCharacter(key));
    QueueHostInput(KeyDownEvent(pcKey->makeCode, pcKey->extended ? uint8_t{0} : pcKey->character, buffered,
                                name.empty() ? "" : "keydown " + name));
  }

  // The character a letter or digit key types, as a script names it.
  static uint8_t KeyCharacter(const SDL_KeyboardEvent& key) {
    const SDL_Keycode code = key.keysym.sym;
    if (code >= SDLK_a && code <= SDLK_z)
      return static_cast<uint8_t>((key.keysym.mod & (KMOD_SHIFT | KMOD_CAPS)) ? code - 32 : code);
    if (code >= SDLK_0 && code <= SDLK_9) return static_cast<uint8_t>(code);
    return 0;
  }

  // Full screen is a borderless window over the whole display, not the
  // window system's full-screen state: without a window manager that state
  // changes nothing but SDL's idea of the window's size, and the picture
  // was drawn for a size the window never had. A window moved and resized
  // by hand is the same with or without a window manager, and SDL learns
  // any size a manager imposes from the server.
  // Under a window manager the window asks it for the full screen, and it
  // puts the window back where it was; a bare X server has nobody to ask,
  // so the window drops its border and covers the display itself.
  void ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (fullscreen_) byManager_ = WindowManagerTakesFullscreen(window_);
    if (byManager_) {
      SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (fullscreen_) {
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_Rect display{};
      if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) != 0) display = windowed_;
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
      SDL_RaiseWindow(window_);
    } else {
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    SDL_SetWindowGrab(window_, fullscreen_ ? SDL_TRUE : SDL_FALSE);
    mustRedraw_ = true;
  }

  // Where the last frame shown sits in a window (or renderer output) of
  // that size.
  Viewport ShownViewport(int width, int height) const {
    return PlaceFrame(width, height, frame_.width, frame_.height, hostSettings.integerScale);
  }

  void MovePointer(int windowX, int windowY) {
    // The picture is placed in the renderer's pixels, which a high-density
    // display has more of than the window has points.
    int width = 0, height = 0, outputWidth = 0, outputHeight = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (renderer_)
      SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    else
      SDL_GetWindowSizeInPixels(window_, &outputWidth, &outputHeight);
    if (width > 0 && height > 0 && outputWidth > 0 && outputHeight > 0) {
      windowX = static_cast<int>(static_cast<long long>(windowX) * outputWidth / width);
      windowY = static_cast<int>(static_cast<long long>(windowY) * outputHeight / height);
      width = outputWidth;
      height = outputHeight;
    }
    const Viewport viewport = ShownViewport(width, height);
    const MouseScreen screen = MouseScreenSize();
    const ScreenPoint point = WindowToScreen(viewport, screen.width, screen.height, windowX, windowY);
    QueueHostInput(MoveEvent(point.x, point.y));
  }

  bool InitAudio() {
    if (!audioInitTried_) audioInitOk_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    audioInitTried_ = true;
    return audioInitOk_;
  }

  // About 12 ms of sound a buffer (a power of two, as SDL wants): a new
  // track is heard soon after the click, and a busy frame does not starve
  // the device.
  static Uint16 SoundBufferFrames(uint32_t rate) {
    Uint16 frames = 64;
    while (frames * 2u <= rate / 80) frames = static_cast<Uint16>(frames * 2);
    return frames;
  }

  bool OpenAudio() {
    if (audio_) return true;
    if (audioFailed_) return false;
    if (!InitAudio()) return audioFailed_ = true, false;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SdlHost::FillAudio;
    want.userdata = this;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!audio_) return audioFailed_ = true, false;
    SDL_PauseAudioDevice(audio_, 0);
    return true;
  }

  // The speaker as a square wave at a moderate level.
  static void FillAudio(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlHost*>(userdata);
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int count = length / 2;
    for (int i = 0; i < count; ++i) {
      if (self->toneHertz_ == 0) {
        samples[i] = 0;
        continue;
      }
      self->phase_ += static_cast<double>(self->toneHertz_) / kSampleRate;
      if (self->phase_ >= 1.0) self->phase_ -= 1.0;
      samples[i] = self->phase_ < 0.5 ? 6000 : -6000;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Nanos displayPeriod_ = kSecond / 60;
  SDL_Surface* shownSurface_ = nullptr;  // the window surface last drawn on, and where
  Viewport shownViewport_{};
  int textureWidth_ = 0, textureHeight_ = 0;
  bool fullscreen_ = false;
  bool byManager_ = false;  // the window manager made it full screen
  SDL_Rect windowed_{};     // the window's place before it went full screen
  uint8_t typedByKey_ = 0;  // the character a recorded key down will type on replay
  ShownState shownInputs_;  // what frame_ was composed from
  Frame frame_;             // the frame the window shows
  bool mustRedraw_ = true;
  static constexpr Nanos kNoPumpYet = -1'000'000'000;
  Nanos lastPump_ = kNoPumpYet;
  std::chrono::steady_clock::time_point start_;
  SDL_AudioDeviceID audio_ = 0;
  bool audioFailed_ = false;
  bool audioInitTried_ = false, audioInitOk_ = false;
  bool toldNoSound_ = false;
  SDL_AudioDeviceID music_ = 0;
  uint16_t toneHertz_ = 0;
  Nanos toneStoppedAt_ = -1;  // when the speaker fell silent (-1: sounding or closed)
  double phase_ = 0;
};

}  // namespace

std::unique_ptr<Host> MakeSdlHost() { return std::make_unique<SdlHost>(); }

}  // namespace platform
