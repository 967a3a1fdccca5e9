// What the text viewer costs, each as a share of one text-mode frame
// (14.27 ms at 70.086 Hz), the counter "of_frame": rendering the members'
// screen of the demo issue through the terminal (done once, before the
// fade-in), and one frame of scrolling as the window shows it (the text
// screen composed at a new scroll position and presented by the window
// host, on SDL's software renderer without a display). Then the idle
// cost in the window, as a share of one core ("of_core", processor time over
// real time for two seconds of frames): the text viewer's loop resting on
// its text, beside a resting graphics-screen pass (pointer drawn, retrace,
// pointer erased, as the main menu rests).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "platform/embed.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "textmode/ansi_terminal.h"
#include "textmode/ansi_viewer.h"

namespace {

const double kFrameSeconds = double(platform::RetracePeriod(platform::DisplayMode::Text80x25)) / platform::kSecond;

// Times the loop body: the share of one frame that one pass takes.
template <typename Body>
void MeasureShareOfFrame(benchmark::State& state, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["of_frame"] = seconds / double(state.iterations()) / kFrameSeconds;
}

std::vector<uint8_t> MembersScreen() {
  std::ifstream in(ZELTO_MEMBERS_SCREEN, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void RenderMembersScreen(benchmark::State& state) {
  platform::host = platform::MakeHost("headless");
  platform::ResetMachine();
  platform::SetBiosMode(3);
  const std::vector<uint8_t> text = MembersScreen();
  if (text.empty()) return state.SkipWithError("the members' screen has not been built");
  MeasureShareOfFrame(state, [&] {
    textmode::AnsiTerminal = {};
    textmode::RenderAnsiText(text.data(), static_cast<uint16_t>(text.size()));
    benchmark::DoNotOptimize(platform::TextMemory());
  });
  state.counters["rows"] = textmode::AnsiTerminal.maxRow;
  platform::host.reset();
}
BENCHMARK(RenderMembersScreen);

void ScrollFrameComposeAndPresent(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::ResetMachine();
  platform::host = platform::MakeHost("sdl");
  platform::SetBiosMode(3);
  std::vector<uint8_t> font(4096);
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(i * 37 >> 2);
  platform::SetTextModeFont(font.data());
  const std::vector<uint8_t> text = MembersScreen();
  textmode::AnsiTerminal = {};
  textmode::RenderAnsiText(text.data(), static_cast<uint16_t>(text.size()));
  const int bottom = (textmode::AnsiTerminal.maxRow - 25) * 16;
  int position = 0;
  MeasureShareOfFrame(state, [&] {
    // A new position every frame, as while gliding: the window never skips
    // an unchanged picture here.
    position = position >= bottom ? 0 : position + 3;
    platform::SetCrtcStartAddress(static_cast<uint16_t>(position / 16 * 80));
    platform::SetPresetRowScan(static_cast<uint8_t>(position % 16));
    platform::LatchShownState();
    platform::host->Present();
  });
  platform::host.reset();
}
BENCHMARK(ScrollFrameComposeAndPresent);

// The same frame composed only, without the window.
void ScrollFrameComposeOnly(benchmark::State& state) {
  platform::host = platform::MakeHost("headless");
  platform::ResetMachine();
  platform::SetBiosMode(3);
  const std::vector<uint8_t> text = MembersScreen();
  textmode::AnsiTerminal = {};
  textmode::RenderAnsiText(text.data(), static_cast<uint16_t>(text.size()));
  platform::Frame frame;
  int position = 0;
  MeasureShareOfFrame(state, [&] {
    position = (position + 3) % (150 * 16);
    platform::SetCrtcStartAddress(static_cast<uint16_t>(position / 16 * 80));
    platform::SetPresetRowScan(static_cast<uint8_t>(position % 16));
    platform::LatchShownState();
    platform::ComposeFrame(frame);
    benchmark::DoNotOptimize(frame.rgb.data());
  });
  platform::host.reset();
}
BENCHMARK(ScrollFrameComposeOnly);

// Processor time over real time while `pass` runs once a frame for two
// seconds in the window.
template <typename Pass>
void MeasureShareOfCore(benchmark::State& state, Pass pass) {
  constexpr int kFrames = 140;
  for (auto _ : state) {
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) pass();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["of_core"] = double(std::clock() - cpuStart) / CLOCKS_PER_SEC / wall;
  }
}

void StartWindow() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::ResetMachine();
  platform::host = platform::MakeHost("sdl");
}

void IdleTextViewerInTheWindow(benchmark::State& state) {
  StartWindow();
  platform::SetBiosMode(3);
  const std::vector<uint8_t> text = MembersScreen();
  textmode::AnsiTerminal = {};
  textmode::RenderAnsiText(text.data(), static_cast<uint16_t>(text.size()));
  // The scroll loop with no key: the display set, the keyboard looked at.
  MeasureShareOfCore(state, [] {
    textmode::SetTextScroll(480);
    benchmark::DoNotOptimize(platform::KeyWaiting());
  });
  platform::host.reset();
}
BENCHMARK(IdleTextViewerInTheWindow)->Iterations(1)->UseRealTime();

void IdleGraphicsPassInTheWindow(benchmark::State& state) {
  StartWindow();
  gfx::SetSvgaMode(0x101);
  (void)gfx::InitMouse();
  for (size_t i = 0; i < platform::kSvgaMemoryBytes; ++i) platform::SvgaMemory()[i] = static_cast<uint8_t>(i * 13);
  MeasureShareOfCore(state, [] {
    gfx::PollMouse();
    gfx::DrawPointer(gfx::MouseState.x, gfx::MouseState.y);
    platform::WaitForRetrace();
    benchmark::DoNotOptimize(platform::ReadPort60());
    gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
  });
  platform::host.reset();
}
BENCHMARK(IdleGraphicsPassInTheWindow)->Iterations(1)->UseRealTime();

}  // namespace
