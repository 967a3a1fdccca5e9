// What one frame of the setup dialog's scrolling line costs to compute (the
// whole text layer copied, the band blurred, the band copied to the screen),
// and a melt step's whole-screen blur, beside the mode-13h retrace period
// that paces them. "per_retrace" is how many such frames fit
// in one retrace period.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/embed.h"
#include "sound/setup_screen.h"

namespace {

const double kRetraceSeconds = double(platform::RetracePeriod(platform::DisplayMode::Mode13h)) / platform::kSecond;

struct Layers {
  Layers() {
    platform::host = platform::MakeHost("headless");
    platform::ResetMachine();
    sound::VgaSetMode(sound::kMode13h);
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>((i * 7) % 61);
    sound::TextLayer = text.data();
    sound::AllocEffectLayer();
  }
  ~Layers() {
    sound::FreeEffectLayer();
    sound::TextLayer = nullptr;
    platform::host.reset();
  }
  std::vector<uint8_t> text = std::vector<uint8_t>(sound::kVgaBufferBytes);
};

// Runs `frame` for the benchmark's iterations and reports how many of them
// fit in one retrace period.
template <typename Frame>
void MeasureBesideRetrace(benchmark::State& state, Frame frame) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["per_retrace"] = static_cast<double>(state.iterations()) * kRetraceSeconds / seconds;
}

void ScrollTextFrame(benchmark::State& state) {
  Layers layers;
  constexpr uint16_t y = 48;
  MeasureBesideRetrace(state, [] {
    sound::BlurBand(y, 1);
    std::memcpy(sound::VgaScreen() + 320 * y, sound::EffectLayer + 320 * y, 5120);
  });
}
BENCHMARK(ScrollTextFrame);

void MeltStep(benchmark::State& state) {
  Layers layers;
  MeasureBesideRetrace(state, [] {
    sound::VgaBlur(320, 63360, sound::EffectLayer);
    sound::VgaCopyScreen(sound::EffectLayer, sound::VgaScreen());
  });
}
BENCHMARK(MeltStep);

}  // namespace
