// What showing a frame costs in the window's own host (SDL's offscreen
// driver unless SDL_VIDEODRIVER says otherwise): a present with nothing
// changed and with one pixel or cell changed, beside the path that composes
// and compares the whole frame at every retrace, measured in the same run;
// then, on the real clock, how long after a mode change the first frame of
// the new mode is on the screen, against one retrace period of the new
// mode; and what a whole 64-step fade costs on the virtual clock.
// Usage: frame_bench [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "platform/embed.h"

namespace {

using platform::DisplayMode;
using platform::Nanos;

// The window's host with the end of every present noted on its clock.
struct TimedHost final : platform::Host {
  std::unique_ptr<platform::Host> inner = platform::MakeHost("sdl");
  std::vector<Nanos> presentsDone;  // when each present ended
  bool RealTime() const override { return inner->RealTime(); }
  Nanos Clock() override { return inner->Clock(); }
  void SleepUntil(Nanos when) override { inner->SleepUntil(when); }
  void IdleUntil(Nanos when) override { inner->IdleUntil(when); }
  void PumpEvents() override { inner->PumpEvents(); }
  void Present() override {
    inner->Present();
    presentsDone.push_back(inner->Clock());
  }
  void StartTone(uint16_t hertz) override { inner->StartTone(hertz); }
  void StopTone() override { inner->StopTone(); }
};

void FillMemory() {
  for (size_t i = 0; i < platform::kSvgaMemoryBytes; ++i) platform::SvgaMemory()[i] = static_cast<uint8_t>(i * 13);
  for (size_t i = 0; i < platform::kTextMemoryBytes; ++i) platform::TextMemory()[i] = static_cast<uint8_t>(i * 7);
}

// Median microseconds of one call over `rounds` rounds of `count` calls.
double MedianMicros(int rounds, int count, const std::function<void()>& call) {
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) call();
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                    count);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void PresentCosts(const char* label, int rounds, const std::function<void()>& change) {
  platform::Frame frame, last;
  platform::ComposeFrame(last);
  // What every retrace cost before: the whole frame composed and compared.
  const double composeAndCompare = MedianMicros(rounds, 50, [&] {
    platform::ComposeFrame(frame);
    if (frame.rgb != last.rgb) last.rgb = frame.rgb;
  });
  platform::host->Present();
  const double unchanged = MedianMicros(rounds, 200, [] { platform::host->Present(); });
  const double changed = MedianMicros(rounds, 50, [&] {
    change();
    platform::host->Present();
  });
  std::printf(
      "%-6s compose and compare %8.1f us | present, nothing changed %7.1f us (%.1fx less) | present, "
      "one change %8.1f us\n",
      label, composeAndCompare, unchanged, composeAndCompare / unchanged, changed);
}

// The real clock from a mode set to the end of the first present of the new
// mode, and the gap since the old mode's last present, over many switches.
void ModeChanges(int switches) {
  auto* timed = static_cast<TimedHost*>(platform::host.get());
  std::vector<double> sinceSet[2], gap[2];
  for (int i = 0; i < switches; ++i) {
    const bool toText = i % 2 == 0;
    platform::WaitForRetrace();
    platform::WaitForRetraceEnd();
    const Nanos lastOld = timed->presentsDone.back();
    const Nanos set = timed->Clock();
    const size_t before = timed->presentsDone.size();
    if (toText) {
      platform::SetBiosMode(3);
    } else {
      gfx::SetSvgaMode(0x101);
    }
    FillMemory();
    while (timed->presentsDone.size() == before) {
      platform::WaitForRetrace();
      platform::WaitForRetraceEnd();
    }
    const Nanos first = timed->presentsDone[before];
    sinceSet[toText].push_back((first - set) / 1e6);
    gap[toText].push_back((first - lastOld) / 1e6);
  }
  for (int text = 1; text >= 0; --text) {
    auto& s = sinceSet[text];
    auto& g = gap[text];
    std::sort(s.begin(), s.end());
    std::sort(g.begin(), g.end());
    const double period = platform::RetracePeriod(text ? DisplayMode::Text80x25 : DisplayMode::Svga640x480) / 1e6;
    std::printf(
        "to %-8s first present after the mode set: median %.2f ms, max %.2f ms; gap since the last frame: "
        "median %.2f ms, max %.2f ms; period %.2f ms\n",
        text ? "text" : "640x480", s[s.size() / 2], s.back(), g[g.size() / 2], g.back(), period);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::host = std::make_unique<TimedHost>();
  platform::ResetMachine();

  gfx::SetSvgaMode(0x101);
  FillMemory();
  uint8_t pixel = 0;
  PresentCosts("svga", rounds, [&] { platform::SvgaMemory()[1000] = ++pixel; });
  platform::SetBiosMode(3);
  FillMemory();
  PresentCosts("text", rounds, [&] { platform::TextMemory()[2] = ++pixel; });
  ModeChanges(40);
  platform::host.reset();

  platform::host = platform::MakeHost("headless");
  platform::ResetMachine();
  gfx::SetSvgaMode(0x101);
  for (int i = 0; i < 256; ++i) gfx::SetDacEntry(static_cast<uint8_t>(i), 63, 32, static_cast<uint8_t>(i & 63));
  gfx::SavePalette();
  const double fade = MedianMicros(rounds, 5, [] {
    gfx::FadeToBlack();
    gfx::FadeIn();
  });
  std::printf("headless fade out and in (%d steps each): %.1f us\n", gfx::kFadeSteps, fade);
  platform::host.reset();
  return 0;
}
