// The retrace wait on a real clock: a backend whose clock the test moves,
// standing for a window in which the program was busy between two waits.
// The machine's clock runs as the virtual one does, the host sleeping so
// that it never runs ahead: the program meets the retraces a headless run
// meets.
#include <gtest/gtest.h>

#include "platform/hosts/host_input.h"
#include "platform/machine/machine.h"

namespace {

using platform::Nanos;

struct SteppedClockBackend final : platform::Backend {
  Nanos clock = 0;
  bool RealTime() const override { return true; }
  Nanos Clock() override { return clock; }
  void SleepUntil(Nanos when) override {
    sleepTargets.push_back(when);
    sleepFrames.push_back(platform::machine.frameCounter + 1);
    clock = std::max(clock, when);
  }
  std::vector<Nanos> sleepTargets;
  std::vector<uint64_t> sleepFrames;  // the retrace a sleep to a start begins
  // A key comes at inputAt, into the host's queue.
  Nanos inputAt = -1;
  void PumpEvents() override {
    if (inputAt < 0 || clock < inputAt) return;
    inputAt = -1;
    platform::QueueHostInput(platform::KeyDownEvent(0x25, 'k', true));
  }
  void Present() override { presentedAt.push_back(clock); }
  std::vector<Nanos> presentedAt;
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

// A wait after the program was busy ends at the next retrace of the
// machine's clock, one retrace on, as headless: at once when the real time
// is past it. A stretch of more than two frames drops whole frames,
// uncounted, so that the clock is less than a frame behind again; the
// retrace grid moves with it.
TEST_F(RealClockTest, AWaitAfterABusyStretchCountsOneRetraceAndDropsWholeFrames) {
  const Nanos period = platform::RetracePeriod(platform::DisplayMode::Text80x25);
  for (const Nanos busy : {period / 2, period + period / 3, 3 * period / 2 + 1, 7 * period + period / 5}) {
    SCOPED_TRACE(testing::Message() << "busy " << busy << " ns");
    platform::WaitForRetrace();
    const uint64_t frames = platform::machine.frameCounter;
    const Nanos from = platform::machine.now;
    backend->clock += busy;
    const Nanos calledAt = backend->clock;
    platform::WaitForRetrace();
    EXPECT_EQ(platform::machine.frameCounter, frames + 1) << "one wait, one retrace";
    EXPECT_EQ((platform::machine.now - platform::machine.retracePhase) % period, 0) << "not at a retrace's start";
    EXPECT_EQ((platform::machine.now - from) % period, 0) << "the grid moved by a part of a frame";
    EXPECT_LE(platform::machine.now, calledAt + period);
    EXPECT_LT(backend->clock - platform::machine.now, 2 * period);
    EXPECT_EQ(backend->clock, std::max(calledAt, platform::machine.now)) << "slept past the retrace or not to it";
  }
}

// A loop that only polls sleeps once a frame, to the next retrace's start;
// the retrace's end in between is taken without a sleep of its own, and
// every frame is still shown, before the sleep.
TEST_F(RealClockTest, ALoopThatOnlyPollsSleepsOnceAFrameAndShowsEveryFrame) {
  const Nanos period = platform::RetracePeriod(platform::DisplayMode::Text80x25);
  platform::WaitForRetrace();
  const Nanos from = platform::machine.now;
  backend->presentedAt.clear();
  backend->sleepTargets.clear();
  uint16_t x, y, buttons;
  while (platform::machine.now < from + 10 * period) platform::MouseRead(x, y, buttons);
  EXPECT_EQ(backend->sleepTargets.size(), 10u);
  for (const Nanos target : backend->sleepTargets) EXPECT_EQ(target % period, 0) << "not a retrace start: " << target;
  ASSERT_EQ(backend->presentedAt.size(), 10u);
  for (size_t i = 0; i < backend->presentedAt.size(); ++i)
    EXPECT_EQ(backend->presentedAt[i], from + Nanos(i) * period) << "frame " << i << " shown late";
}

// Text mode's glide waits for a retrace's start and then for its end, and
// polls the keyboard: in a window only the start is slept to.
TEST_F(RealClockTest, AWaitForTheRetraceEndDoesNotSleep) {
  const Nanos period = platform::RetracePeriod(platform::DisplayMode::Text80x25);
  platform::WaitForRetrace();
  const Nanos start = backend->clock;
  platform::WaitForRetraceEnd();
  EXPECT_EQ(backend->clock, start);
  EXPECT_EQ(platform::machine.now, start + platform::RetraceDuration(platform::DisplayMode::Text80x25));
  // Nor does the poll of the keyboard after it, with the clock ahead.
  platform::KeyWaiting();
  EXPECT_EQ(backend->clock, start);
  platform::WaitForRetrace();
  EXPECT_EQ(backend->clock, start + period);
}

// A loop that only polls takes the host's input at the first retrace
// start after it came.
TEST_F(RealClockTest, APollingLoopTakesInputAtTheNextRetraceStart) {
  platform::StartHostInput();
  const Nanos period = platform::RetracePeriod(platform::DisplayMode::Text80x25);
  platform::WaitForRetrace();
  const uint64_t frames = platform::machine.frameCounter;
  const Nanos start = platform::machine.now;
  backend->inputAt = start + period / 3;
  const uint8_t key = platform::TakeKey();  // polls until a key waits
  EXPECT_EQ(key, 'k');
  EXPECT_EQ(platform::machine.frameCounter, frames + 1);
  EXPECT_GE(platform::machine.now, start + period);
  EXPECT_LE(platform::machine.now, start + period + platform::kPollQuantum);
  platform::scriptInputRoute = nullptr;
}

// A long timed wait sleeps to the first retrace start, which with its end
// shows what the program drew, and then through to its end: the retraces
// between change nothing, but are counted as ever. In text mode it wakes
// for each flip of the blink too.
TEST_F(RealClockTest, ALongTimedWaitSleepsOnlyWhereTheScreenCanChange) {
  struct Case {
    uint8_t biosMode;
    size_t mostSleeps;  // over 300 ms: 21 retraces
  };
  for (const Case& c : {Case{0x13, 3}, Case{3, 5}}) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.biosMode));
    platform::SetBiosMode(c.biosMode);
    platform::WaitForRetrace();
    const Nanos period = platform::RetracePeriod(platform::machine.mode);
    backend->clock += period / 3;              // the program drew for a while
    const Nanos from = platform::machine.now;  // where the wait counts from
    const Nanos phase = platform::machine.retracePhase;
    const uint64_t frames = platform::machine.frameCounter;
    backend->sleepTargets.clear();
    backend->sleepFrames.clear();
    backend->presentedAt.clear();
    platform::WaitMilliseconds(300);
    EXPECT_EQ(backend->clock, from + 300'000'000);
    EXPECT_EQ(platform::machine.now, backend->clock);
    const auto retraces = static_cast<uint64_t>((from + 300'000'000 - phase) / period - (from - phase) / period);
    EXPECT_EQ(platform::machine.frameCounter - frames, retraces);
    EXPECT_EQ(backend->presentedAt.size(), retraces) << "every retrace's frame is still handed on";
    EXPECT_LE(backend->sleepTargets.size(), c.mostSleeps);
    ASSERT_FALSE(backend->sleepTargets.empty());
    EXPECT_EQ((backend->sleepTargets.front() - phase) % period, 0) << "the first sleep is to a retrace start";
    // In between, only the blink's flips are met at their real time, and
    // in text mode each of them is.
    std::vector<uint64_t> flips, flipsMet;
    if (c.biosMode == 3)
      for (uint64_t frame = frames + 2; frame <= frames + retraces; ++frame)
        if (frame % 16 == 0) flips.push_back(frame);
    for (size_t i = 1; i + 1 < backend->sleepTargets.size(); ++i) flipsMet.push_back(backend->sleepFrames[i]);
    EXPECT_EQ(flipsMet, flips);
  }
}

}  // namespace
