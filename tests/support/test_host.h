// The host of unit tests that drive the emulated machine on its virtual
// clock: no window and no sound, and a look at every frame the display
// shows. Each frame's palette as shown is kept; onFrame, when set, is called
// with the screen as it is shown whenever a frame is shown. The speaker's
// tones are kept with the time each started (0 Hz: silence).
//
// With realTimeSteps set it poses as a window on a busy machine instead: the
// clock is "real", and every look at it finds it moved on by the next of
// those steps past where the machine was, so time jumps across retrace
// edges in the middle of whatever the program does (a port read, say).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/machine/machine.h"

struct TestHost final : platform::Host {
  std::function<void()> onFrame;
  std::vector<std::array<uint8_t, 768>> shownPalettes;
  std::vector<std::pair<uint16_t, platform::Nanos>> tones;
  std::vector<platform::Nanos> realTimeSteps;

  bool RealTime() const override { return !realTimeSteps.empty(); }
  platform::Nanos Clock() override {
    if (realTimeSteps.empty()) return platform::machine.now;
    realNow_ = std::max(realNow_, platform::machine.now) + realTimeSteps[nextStep_++ % realTimeSteps.size()];
    return realNow_;
  }
  void SleepUntil(platform::Nanos) override {}
  void PumpEvents() override {}
  void Present() override {
    shownPalettes.push_back(platform::machine.shownDac);
    if (onFrame) onFrame();
  }
  void StartTone(uint16_t hertz) override { tones.push_back({hertz, platform::machine.now}); }
  void StopTone() override { tones.push_back({0, platform::machine.now}); }

 private:
  platform::Nanos realNow_ = 0;
  size_t nextStep_ = 0;
};

// Installs a fresh test host as the machine's and returns it.
inline TestHost* InstallTestHost() {
  auto owned = std::make_unique<TestHost>();
  TestHost* host = owned.get();
  platform::host = std::move(owned);
  return host;
}
