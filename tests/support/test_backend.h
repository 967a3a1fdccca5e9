// The backend of unit tests that drive the emulated machine on its virtual
// clock: no window and no sound, and a look at every frame the display
// shows. Each frame's palette as shown is kept; onFrame, when set, is called
// at the end of every retrace with the screen as it is shown. The speaker's
// tones are kept with the time each started (0 Hz: silence).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/machine/machine.h"

struct TestBackend final : platform::Backend {
  std::function<void()> onFrame;
  std::vector<std::array<uint8_t, 768>> shownPalettes;
  std::vector<std::pair<uint16_t, platform::Nanos>> tones;

  bool RealTime() const override { return false; }
  platform::Nanos Clock() override { return platform::machine.now; }
  void SleepUntil(platform::Nanos) override {}
  void PumpEvents() override {}
  void Present() override {
    shownPalettes.push_back(platform::machine.shownDac);
    if (onFrame) onFrame();
  }
  void StartTone(uint16_t hertz) override { tones.push_back({hertz, platform::machine.now}); }
  void StopTone() override { tones.push_back({0, platform::machine.now}); }
};

// Installs a fresh test backend as the machine's and returns it.
inline TestBackend* InstallTestBackend() {
  auto owned = std::make_unique<TestBackend>();
  TestBackend* backend = owned.get();
  platform::backend = std::move(owned);
  return backend;
}
