// The retrace wait on a real clock: a backend whose clock the test moves,
// standing for a window in which the program was busy between two waits.
#include <gtest/gtest.h>

#include "platform/machine.h"

namespace {

using platform::Nanos;

struct SteppedClockBackend final : platform::Backend {
  Nanos clock = 0;
  bool RealTime() const override { return true; }
  Nanos Clock() override { return clock; }
  void SleepUntil(Nanos when) override { clock = std::max(clock, when); }
  void PumpEvents() override {}
  void Present() override {}
  void StartTone(uint16_t) override {}
  void StopTone() override {}
};

class RealClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto stepped = std::make_unique<SteppedClockBackend>();
    backend = stepped.get();
    platform::backend = std::move(stepped);
    platform::settings = platform::MachineSettings{};
    platform::ResetMachine();
    platform::SetBiosMode(3);
  }
  void TearDown() override { platform::backend.reset(); }

  SteppedClockBackend* backend = nullptr;
};

TEST_F(RealClockTest, AWaitAfterABusyStretchEndsAtTheStartOfALaterRetrace) {
  const Nanos period = platform::RetracePeriod(platform::DisplayMode::Text80x25);
  // Busy for less than two frames (no jump of the clock) and for many.
  for (const Nanos busy : {period / 2, period + period / 3, 3 * period / 2 + 1, 7 * period + period / 5}) {
    SCOPED_TRACE(testing::Message() << "busy " << busy << " ns");
    platform::WaitForRetrace();
    backend->clock += busy;
    const Nanos calledAt = backend->clock;
    platform::WaitForRetrace();
    EXPECT_GT(platform::machine.now, calledAt);
    EXPECT_EQ(platform::machine.now % period, 0) << "not at a retrace's start";
    EXPECT_LE(platform::machine.now, calledAt + period);
    EXPECT_EQ(backend->clock, platform::machine.now) << "returned before the retrace came";
  }
}

}  // namespace
