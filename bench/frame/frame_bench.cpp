// What showing one frame costs (composing the display through the DAC, as
// the window does at every retrace) and what a whole 64-step fade costs on
// the virtual clock.
#include <benchmark/benchmark.h>

#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "platform/machine.h"

namespace {

void StartHeadless(platform::DisplayMode mode) {
  platform::backend = platform::MakeHeadlessBackend();
  platform::ResetMachine();
  if (mode == platform::DisplayMode::Svga640x480) gfx::SetSvgaMode(0x101);
  for (size_t i = 0; i < platform::machine.svgaMemory.size(); ++i)
    platform::machine.svgaMemory[i] = static_cast<uint8_t>(i * 13);
  for (size_t i = 0; i < platform::machine.textMemory.size(); ++i)
    platform::machine.textMemory[i] = static_cast<uint8_t>(i * 7);
}

void ComposeSvgaFrame(benchmark::State& state) {
  StartHeadless(platform::DisplayMode::Svga640x480);
  platform::Frame frame;
  for (auto _ : state) {
    platform::ComposeFrame(frame);
    benchmark::DoNotOptimize(frame.rgb.data());
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(ComposeSvgaFrame);

void ComposeTextFrame(benchmark::State& state) {
  StartHeadless(platform::DisplayMode::Text80x25);
  platform::Frame frame;
  for (auto _ : state) {
    platform::ComposeFrame(frame);
    benchmark::DoNotOptimize(frame.rgb.data());
  }
  state.SetItemsProcessed(state.iterations() * 720 * 400);
}
BENCHMARK(ComposeTextFrame);

void HeadlessFadeOutAndIn(benchmark::State& state) {
  StartHeadless(platform::DisplayMode::Svga640x480);
  for (int i = 0; i < 256; ++i) gfx::SetDacEntry(static_cast<uint8_t>(i), 63, 32, static_cast<uint8_t>(i & 63));
  gfx::SavePalette();
  for (auto _ : state) {
    gfx::FadeToBlack();
    gfx::FadeIn();
  }
  state.SetItemsProcessed(state.iterations() * 2 * gfx::kFadeSteps);
}
BENCHMARK(HeadlessFadeOutAndIn);

}  // namespace
