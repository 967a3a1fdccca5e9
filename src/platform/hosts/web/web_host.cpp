// The browser page as the host: the program's frames go to a canvas, the
// page's keyboard and mouse come in as the window's would, the sound goes to
// Web Audio. The program is written as blocking loops; its waits hand the
// thread back to the browser (Asyncify unwinds the stack and rewinds it when
// the wait is over), so the page stays live and nothing spins. The way to
// a place the page's address names plays fast, on a clock of its own that
// jumps to the end of every wait, and the page sees only where it ends.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/harness/screenshot.h"
#include "platform/harness/script.h"
#include "platform/hosts/host_input.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/web/web_events.h"
#include "platform/hosts/window_mapping.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc_keys.h"
#include "platform/places.h"
#include "platform/screen_text.h"

// The page's side, in library_zelto.js.
extern "C" {
// Rows top to bottom (exclusive) of a frame of width x height.
void zelto_web_present(const uint8_t* rgb, int width, int height, int top, int bottom);
void zelto_web_place(int x, int y, int width, int height);
void zelto_web_stage_size(int* width, int* height);
int zelto_web_next_event(int32_t* event);
void zelto_web_wait(int milliseconds, int wakeOnInput);
void zelto_web_tone(int hertz);
int zelto_web_audio_open(int rate, int channels);
int zelto_web_audio_wanted(void);
void zelto_web_audio_push(const float* samples, int frames);
void zelto_web_audio_close(void);
int zelto_web_audio_available(void);
// What the screen shows as text, UTF-8: the place, the heading, the lines
// joined with line feeds.
void zelto_web_screen_text(const char* place, const char* heading, const char* lines);
// The place the page's address asks for, when it asks (1), into a buffer
// of `size` bytes.
int zelto_web_take_place(char* place, int size);
// Where a way to a place ended: the place asked, the place reached,
// whether the issue has the place asked, and whether the reader could be
// led at all.
void zelto_web_way_end(const char* asked, const char* reached, int exists, int led);
}

namespace platform {

namespace {

// Waits shorter than this are not worth a trip to the browser: its timers
// fire no sooner than after about 4 ms once they nest, and the program
// would be a frame late for nothing.
constexpr Nanos kShortestYield = 3'000'000;

// The page keeps about 150 ms of sound queued: a held program fetching
// more every 75 ms keeps it ahead by at least as much again, and wakes the
// page half as often as it would for every 40 ms.
constexpr Nanos kSoundFeedInterval = 75'000'000;

// While a way plays fast the browser still gets its turn this often, so
// the page answers and the sound goes on.
constexpr double kFastWayYieldMs = 30;

void TellWayEnd(const WayEnd& end) { zelto_web_way_end(end.asked.c_str(), end.reached.c_str(), end.exists ? 1 : 0, 1); }

class WebHost final : public Host {
 public:
  WebHost() {
    StartHostInput();
    RouteWayEnds(TellWayEnd);
    start_ = emscripten_get_now();
  }
  ~WebHost() override {
    CloseSound();
    zelto_web_tone(0);
  }

  bool RealTime() const override { return true; }

  Nanos Clock() override { return FollowWay() ? fastNow_ : RealClock(); }

  void SleepUntil(Nanos when) override { FollowWay() ? SkipTo(when) : Wait(when, false); }
  void IdleUntil(Nanos when) override { FollowWay() ? SkipTo(when) : Wait(when, true); }

  // With nothing to feed, a held program sleeps until input comes; with
  // the sound open the player's samples are fetched in time.
  Nanos LongestHold() override { return soundOpen_ ? kSoundFeedInterval : 3600 * kSecond; }

  void PumpEvents() override {
    TakeSignalRequests();
    FeedSound();
    TakePlaceAsked();
    int32_t raw[3] = {};
    while (zelto_web_next_event(raw)) {
      const PageEvent event = decoder_.Decode(raw);
      // The user's presses and moves would lead a way astray; what was let
      // go still goes in, so that nothing stays held.
      if (FollowWay() && event.action == PageAction::Pointer) continue;
      if (FollowWay() && event.action == PageAction::Input && !IsRelease(event.input)) continue;
      switch (event.action) {
        case PageAction::Input: QueueHostInput(event.input); break;
        case PageAction::Pointer: MovePointer(event.input.x, event.input.y); break;
        case PageAction::StageResized: Place(); break;
        case PageAction::Screenshot: TakeScreenshot(frame_); break;  // the page offers the file
        case PageAction::None: break;
      }
    }
  }

  // Only what changed is composed and put on the canvas, band by band of
  // rows; a frame in which nothing changed costs the comparison alone.
  void Present() override {
    // A way shows only where it ends.
    if (FollowWay()) return;
    const FrameChange change = TakeShownChange(shownInputs_);
    if (!change.Any()) return SendShownText(false);
    const int width = frame_.width, height = frame_.height;
    ComposeChange(frame_, change);
    const bool resized = frame_.width != width || frame_.height != height;
    for (const RowBand& band : BandsToSend(change, frame_.height, resized))
      zelto_web_present(frame_.rgb.data(), frame_.width, frame_.height, band.top, band.bottom);
    if (resized) Place();
    SendShownText(machine.mode == DisplayMode::Text80x25);
  }

  // There is no window to close: a second request can only come from a
  // script, and ends the run as everywhere.
  void CloseRequested(int requests) override { EndOnSecondCloseRequest(requests); }

  void StartTone(uint16_t hertz) override { zelto_web_tone(hertz); }
  void StopTone() override { zelto_web_tone(0); }

  bool SoundDevicePresent() override { return zelto_web_audio_available() != 0; }

  // The page's audio context plays at the sound card's rate; the samples
  // are pulled from the player at every wait and pump, enough to keep a
  // little ahead of what the browser plays.
  audio::Result OpenSound(const audio::OutputFormat& format) override {
    CloseSound();
    if (!zelto_web_audio_open(static_cast<int>(format.rate), format.stereo ? 2 : 1))
      return {audio::Failure::DeviceRefused, "the browser gives no audio output"};
    format_ = format;
    soundOpen_ = true;
    FeedSound();
    return {};
  }

  void CloseSound() override {
    if (soundOpen_) zelto_web_audio_close();
    soundOpen_ = false;
  }

 private:
  Nanos RealClock() const { return static_cast<Nanos>((emscripten_get_now() - start_) * 1e6) + realOffset_; }

  // Whether a way plays: its clock starts at the real time and, when the
  // way is over, the real clock goes on from where the way's clock ended.
  bool FollowWay() {
    const bool playing = WayPlaying();
    if (playing && !fast_) {
      fastNow_ = RealClock();
      lastYieldMs_ = emscripten_get_now();
    } else if (!playing && fast_) {
      realOffset_ += fastNow_ - RealClock();
    }
    fast_ = playing;
    return playing;
  }

  void SkipTo(Nanos when) {
    fastNow_ = std::max(fastNow_, when);
    FeedSound();
    if (emscripten_get_now() - lastYieldMs_ >= kFastWayYieldMs) {
      zelto_web_wait(0, 0);
      lastYieldMs_ = emscripten_get_now();
    }
  }

  static bool IsRelease(const InputEvent& input) {
    return input.kind == InputEvent::Kind::KeyUp || (input.kind == InputEvent::Kind::Button && !input.down);
  }

  // A place the page's address asks for: the way there, or, while the
  // reader cannot be led (before the logo, after the shutdown, a way still
  // playing), the word that it stays.
  void TakePlaceAsked() {
    char place[256];
    if (!zelto_web_take_place(place, sizeof place)) return;
    if (GoToPlace(place)) return;
    const std::string shown = ShownPlace().value_or("");
    zelto_web_way_end(place, shown.c_str(), 0, 0);
  }

  // The page's text layer follows what the screen shows: the screens' texts
  // when they change, and a text-mode screen's characters with its frames.
  void SendShownText(bool frameChanged) {
    if (!frameChanged && machine.screenTextChanges == sentTextChanges_) return;
    sentTextChanges_ = machine.screenTextChanges;
    ShownText shown = CurrentShownText();
    if (shown == sentText_) return;
    std::string lines;
    for (const std::string& line : shown.lines) lines += line + '\n';
    zelto_web_screen_text(shown.place.c_str(), shown.heading.c_str(), lines.c_str());
    sentText_ = std::move(shown);
  }

  // A short sleep is skipped: the machine's clock simply runs ahead of the
  // real one until the next wait. An idle wait always yields: its caller
  // polls again at once, so skipping it would spin until the edge.
  void Wait(Nanos when, bool wakeOnInput) {
    FeedSound();
    const Nanos now = Clock();
    if (when <= now || (!wakeOnInput && when - now < kShortestYield)) return;
    zelto_web_wait(static_cast<int>((when - now + 999'999) / 1'000'000), wakeOnInput ? 1 : 0);
  }

  // The frame's place on the stage, as the window places it in itself.
  Viewport ShownViewport() const {
    int width = 0, height = 0;
    zelto_web_stage_size(&width, &height);
    const int frameWidth = frame_.width > 0 ? frame_.width : 640;
    const int frameHeight = frame_.height > 0 ? frame_.height : 480;
    return PlaceFrame(width, height, frameWidth, frameHeight, hostSettings.integerScale);
  }

  void Place() {
    const Viewport viewport = ShownViewport();
    zelto_web_place(viewport.x, viewport.y, viewport.width, viewport.height);
  }

  void MovePointer(int stageX, int stageY) {
    const MouseScreen screen = MouseScreenSize();
    const ScreenPoint point = WindowToScreen(ShownViewport(), screen.width, screen.height, stageX, stageY);
    QueueHostInput(MoveEvent(point.x, point.y));
  }

  // The player's output as the page's float samples, as much as the page
  // asks for to stay ahead.
  void FeedSound() {
    if (!soundOpen_) return;
    const int frames = zelto_web_audio_wanted();
    if (frames <= 0) return;
    const int channels = format_.stereo ? 2 : 1;
    const int sampleBytes = format_.sixteenBit ? 2 : 1;
    bytes_.resize(static_cast<size_t>(frames) * channels * sampleBytes);
    FillSound(bytes_.data(), bytes_.size());
    samples_.resize(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < samples_.size(); ++i) {
      if (format_.sixteenBit) {
        const auto value = static_cast<int16_t>(bytes_[2 * i] | (bytes_[2 * i + 1] << 8));
        samples_[i] = static_cast<float>(value) / 32768.0f;
      } else {
        samples_[i] = (static_cast<float>(bytes_[i]) - 128.0f) / 128.0f;
      }
    }
    zelto_web_audio_push(samples_.data(), frames);
  }

  double start_ = 0;
  Nanos realOffset_ = 0;
  bool fast_ = false;
  Nanos fastNow_ = 0;
  double lastYieldMs_ = 0;
  ShownState shownInputs_;
  uint64_t sentTextChanges_ = ~uint64_t{0};
  ShownText sentText_;
  Frame frame_;
  PageEventDecoder decoder_;
  bool soundOpen_ = false;
  audio::OutputFormat format_;
  std::vector<uint8_t> bytes_;
  std::vector<float> samples_;
};

}  // namespace

std::unique_ptr<Host> MakeWebHost() { return std::make_unique<WebHost>(); }

}  // namespace platform
