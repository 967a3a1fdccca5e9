// A real window: SDL2 shows the machine's display at every retrace, feeds it
// the host's keyboard and mouse, and plays the PC speaker.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/machine.h"
#include "platform/window_mapping.h"

namespace platform {

void TakeSignalRequests();

namespace {

struct ScanCodeMapping {
  SDL_Scancode sdl;
  uint8_t set1;
  bool extended;   // goes into the keyboard buffer as 0 + scan code
  uint8_t character;  // control keys that the buffer holds as a character
};

constexpr ScanCodeMapping kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1, false, 27},    {SDL_SCANCODE_RETURN, 28, false, 13},
    {SDL_SCANCODE_KP_ENTER, 28, false, 13}, {SDL_SCANCODE_SPACE, 57, false, 0},
    {SDL_SCANCODE_TAB, 15, false, 9},       {SDL_SCANCODE_BACKSPACE, 14, false, 8},
    {SDL_SCANCODE_LEFT, 75, true, 0},       {SDL_SCANCODE_RIGHT, 77, true, 0},
    {SDL_SCANCODE_UP, 72, true, 0},         {SDL_SCANCODE_DOWN, 80, true, 0},
    {SDL_SCANCODE_HOME, 71, true, 0},       {SDL_SCANCODE_END, 79, true, 0},
    {SDL_SCANCODE_PAGEUP, 73, true, 0},     {SDL_SCANCODE_PAGEDOWN, 81, true, 0},
    {SDL_SCANCODE_INSERT, 82, true, 0},     {SDL_SCANCODE_DELETE, 83, true, 0},
    {SDL_SCANCODE_F1, 59, true, 0},         {SDL_SCANCODE_F2, 60, true, 0},
    {SDL_SCANCODE_F3, 61, true, 0},         {SDL_SCANCODE_F4, 62, true, 0},
    {SDL_SCANCODE_F5, 63, true, 0},         {SDL_SCANCODE_F6, 64, true, 0},
    {SDL_SCANCODE_F7, 65, true, 0},         {SDL_SCANCODE_F8, 66, true, 0},
    {SDL_SCANCODE_F9, 67, true, 0},         {SDL_SCANCODE_F10, 68, true, 0},
    {SDL_SCANCODE_F11, 87, true, 0},        {SDL_SCANCODE_F12, 88, true, 0},
    {SDL_SCANCODE_MINUS, 12, false, 0},     {SDL_SCANCODE_EQUALS, 13, false, 0},
    {SDL_SCANCODE_LEFTBRACKET, 26, false, 0}, {SDL_SCANCODE_RIGHTBRACKET, 27, false, 0},
    {SDL_SCANCODE_SEMICOLON, 39, false, 0}, {SDL_SCANCODE_APOSTROPHE, 40, false, 0},
    {SDL_SCANCODE_GRAVE, 41, false, 0},     {SDL_SCANCODE_BACKSLASH, 43, false, 0},
    {SDL_SCANCODE_COMMA, 51, false, 0},     {SDL_SCANCODE_PERIOD, 52, false, 0},
    {SDL_SCANCODE_SLASH, 53, false, 0},     {SDL_SCANCODE_LSHIFT, 42, false, 0},
    {SDL_SCANCODE_RSHIFT, 54, false, 0},    {SDL_SCANCODE_LCTRL, 29, false, 0},
    {SDL_SCANCODE_LALT, 56, false, 0},
};

const ScanCodeMapping* FindMapping(SDL_Scancode code, ScanCodeMapping& scratch) {
  for (const ScanCodeMapping& mapping : kScanCodes)
    if (mapping.sdl == code) return &mapping;
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    scratch = {code, kLetterScanCodes[code - SDL_SCANCODE_A], false, 0};
    return &scratch;
  }
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0) {
    scratch = {code, static_cast<uint8_t>(2 + (code - SDL_SCANCODE_1)), false, 0};
    return &scratch;
  }
  return nullptr;
}

constexpr int kSampleRate = 44100;

class SdlBackend final : public Backend {
 public:
  SdlBackend() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "zelto: cannot open a window (%s); ZELTO_BACKEND=headless runs without one\n",
                   SDL_GetError());
      std::exit(2);
    }
    window_ = SDL_CreateWindow("zelto", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                               SDL_WINDOW_RESIZABLE);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!window_ || !renderer_) {
      std::fprintf(stderr, "zelto: cannot open a window (%s)\n", SDL_GetError());
      std::exit(2);
    }
    SDL_ShowCursor(SDL_DISABLE);
    start_ = std::chrono::steady_clock::now();
  }

  ~SdlBackend() override {
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool RealTime() const override { return true; }

  Nanos Clock() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_).count();
  }

  void SleepUntil(Nanos when) override {
    if (when > Clock()) std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(when));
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
  }

  void Present() override {
    ComposeFrame(frame_);
    // An unchanged picture is not drawn again: the idle menu then costs
    // next to nothing. A window that was exposed or resized is redrawn.
    if (!mustRedraw_ && frame_.width == shown_.width && frame_.height == shown_.height && frame_.rgb == shown_.rgb)
      return;
    mustRedraw_ = false;
    shown_.width = frame_.width;
    shown_.height = frame_.height;
    shown_.rgb = frame_.rgb;
    if (!texture_ || textureWidth_ != frame_.width || textureHeight_ != frame_.height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, frame_.width,
                                   frame_.height);
      textureWidth_ = frame_.width;
      textureHeight_ = frame_.height;
    }
    SDL_UpdateTexture(texture_, nullptr, frame_.rgb.data(), frame_.width * 3);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const Viewport viewport = FitViewport(width, height);
    const SDL_Rect target{viewport.x, viewport.y, viewport.width, viewport.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
  }

  void StartTone(uint16_t hertz) override {
    if (!OpenAudio()) return;
    SDL_LockAudioDevice(audio_);
    toneHertz_ = hertz;
    SDL_UnlockAudioDevice(audio_);
  }

  void StopTone() override { StartTone(0); }

 private:
  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        RecordCommand("close");
        RequestClose();
        break;
      case SDL_WINDOWEVENT:
        mustRedraw_ = true;
        break;
      case SDL_KEYDOWN:
        OnKeyDown(event.key);
        break;
      case SDL_KEYUP:
        if (ScanCodeMapping scratch; const ScanCodeMapping* mapping = FindMapping(event.key.keysym.scancode, scratch)) {
          SetPort60(static_cast<uint8_t>(mapping->set1 + 128));
          if (const std::string name = ScriptKeyName(mapping->set1, KeyCharacter(event.key)); !name.empty())
            RecordCommand("keyup " + name);
        }
        break;
      case SDL_TEXTINPUT: {
        const std::string text = Utf8ToCp866(event.text.text);
        for (char c : text) PushKeystroke({static_cast<uint8_t>(c), 0});
        // A key the script names already brings its character on replay.
        if (text.size() == 1 && static_cast<uint8_t>(text[0]) == typedByKey_) {
          typedByKey_ = 0;
        } else {
          RecordCommand("type " + std::string(event.text.text));
        }
        break;
      }
      case SDL_MOUSEMOTION:
        MovePointer(event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const int button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
        if (button < 0) break;
        SetMouseButton(button, down);
        RecordCommand(std::string(down ? "press " : "release ") + (button == 0 ? "left" : "right"));
        break;
      }
      default:
        break;
    }
  }

  void OnKeyDown(const SDL_KeyboardEvent& key) {
    // Alt+Enter belongs to the window, not to the program.
    if (key.keysym.scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT)) {
      if (!key.repeat) ToggleFullscreen();
      return;
    }
    ScanCodeMapping scratch;
    const ScanCodeMapping* mapping = FindMapping(key.keysym.scancode, scratch);
    if (!mapping) return;
    SetPort60(mapping->set1);
    // Printable keys arrive as text input; the others are put in here.
    if (mapping->extended) PushKeystroke({0, mapping->set1});
    else if (mapping->character) PushKeystroke({mapping->character, mapping->set1});
    if (const std::string name = ScriptKeyName(mapping->set1, KeyCharacter(key)); !name.empty()) {
      RecordCommand("keydown " + name);
      typedByKey_ = mapping->character || mapping->extended ? 0 : (name == "Space" ? ' ' : KeyCharacter(key));
    }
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
  void ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    if (fullscreen_) {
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

  void MovePointer(int windowX, int windowY) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const Viewport viewport = FitViewport(width, height);
    // The driver counts in pixels of 640x480, and of its virtual 640x200
    // screen in text mode and mode 13h.
    const int screenWidth = 640;
    const int screenHeight = machine.mode == DisplayMode::Svga640x480 ? 480 : 200;
    const ScreenPoint point = WindowToScreen(viewport, screenWidth, screenHeight, windowX, windowY);
    SetMousePosition(point.x, point.y);
    RecordMouseMove(point.x, point.y);
  }

  bool OpenAudio() {
    if (audio_) return true;
    if (audioFailed_) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return audioFailed_ = true, false;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &SdlBackend::FillAudio;
    want.userdata = this;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!audio_) return audioFailed_ = true, false;
    SDL_PauseAudioDevice(audio_, 0);
    return true;
  }

  // The speaker as a square wave at a moderate level.
  static void FillAudio(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlBackend*>(userdata);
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
  int textureWidth_ = 0, textureHeight_ = 0;
  bool fullscreen_ = false;
  SDL_Rect windowed_{};  // the window's place before it went full screen
  uint8_t typedByKey_ = 0;  // the character a recorded key down will type on replay
  Frame frame_;
  Frame shown_;
  bool mustRedraw_ = true;
  Nanos lastPump_ = -1'000'000;
  std::chrono::steady_clock::time_point start_;
  SDL_AudioDeviceID audio_ = 0;
  bool audioFailed_ = false;
  uint16_t toneHertz_ = 0;
  double phase_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace platform
