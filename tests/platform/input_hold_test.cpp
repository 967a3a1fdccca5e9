// A program held while it only waits for input: a real-time host with a
// clock the test moves, where a key comes at a set time. A loop whose
// passes change nothing is held until then, with few wake-ups, and reads
// the key at the same retrace, at the same time, as a loop that waits for
// every retrace; a loop whose passes change the screen is never held; the
// blink goes on; a script's key is read right after its retrace's start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/harness/script.h"
#include "platform/machine/machine.h"

namespace {

using platform::Nanos;

struct HoldingHost final : platform::Backend {
  Nanos clock = 0;
  Nanos keyAt = -1;  // a key comes then (-1: none)
  int idles = 0;     // sleeps until input
  int changedFrames = 0;
  platform::ShownInputs shown;
  static constexpr size_t kPointerByte = 640;
  bool pointerShown = false;  // in the last frame that went out
  int longIdlesWithoutPointer = 0;

  bool RealTime() const override { return true; }
  Nanos Clock() override { return clock; }
  void SleepUntil(Nanos when) override { clock = std::max(clock, when); }
  void IdleUntil(Nanos when) override {
    ++idles;
    // Up to the next retrace's end, at most: the frame that shows the pointer.
    if (!pointerShown && when - clock > 2 * platform::RetracePeriod(platform::machine.mode)) ++longIdlesWithoutPointer;
    if (keyAt >= clock && keyAt < when) {
      clock = keyAt;
      TypeKey();
      return;
    }
    SleepUntil(when);
  }
  void PumpEvents() override {
    if (keyAt >= 0 && clock >= keyAt) TypeKey();
  }
  void Present() override {
    changedFrames += platform::TakeShownInputs(shown) ? 1 : 0;
    if (shown.memory.size() > kPointerByte) pointerShown = shown.memory[kPointerByte] == 0x41;
  }
  void StartTone(uint16_t) override {}
  void StopTone() override {}

 private:
  void TypeKey() {
    keyAt = -1;
    platform::PushKeystroke({'k', 0x25});
  }
};

enum class Wait { EveryRetrace, OrInput };

struct Outcome {
  uint64_t frame;  // the retrace of the pass that read the key
  Nanos time;      // and its time
  int idles;
  int changedFrames;
};

class InputHoldTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override { platform::backend.reset(); }

  void Restart() {
    auto owned = std::make_unique<HoldingHost>();
    host = owned.get();
    platform::backend = std::move(owned);
    platform::settings = platform::MachineSettings{};
    platform::ResetMachine();
  }

  // A loop like the menu's: a pass draws (the same byte, or a new one each
  // pass), waits, and looks for a key.
  Outcome RunUntilKey(Wait wait, bool changing) {
    uint8_t* screen = platform::machine.mode == platform::DisplayMode::Text80x25 ? platform::TextMemory()
                                                                                 : platform::GraphicsWindow();
    for (int pass = 0;; ++pass) {
      screen[640] = changing ? static_cast<uint8_t>(pass) : 0x41;
      if (wait == Wait::OrInput)
        platform::WaitForRetraceOrInput();
      else
        platform::WaitForRetrace();
      if (platform::KeyWaiting())
        return {platform::machine.frameCounter, platform::machine.now, host->idles, host->changedFrames};
    }
  }

  Outcome Run(Wait wait, bool changing, Nanos keyAt, bool textMode = false) {
    Restart();
    if (textMode) {
      platform::SetBiosMode(3);
      platform::TextMemory()[1] = 0x87;  // a blinking cell in the corner
    } else {
      platform::SetVesaMode(0x101);
    }
    host->keyAt = keyAt;
    return RunUntilKey(wait, changing);
  }

  HoldingHost* host = nullptr;
};

constexpr Nanos kKeyAt = 10 * platform::kSecond + 3'000'000;

TEST_F(InputHoldTest, AQuietLoopIsHeldUntilTheKeyAndReadsItWhenAWakefulOneWould) {
  const Outcome wakeful = Run(Wait::EveryRetrace, false, kKeyAt);
  const Outcome held = Run(Wait::OrInput, false, kKeyAt);
  EXPECT_EQ(held.frame, wakeful.frame);
  EXPECT_EQ(held.time, wakeful.time);
  EXPECT_GT(wakeful.frame, 590u);
  // Ten seconds held: woken only by the host's longest hold (0.5 s) and the key.
  EXPECT_LE(held.idles, 24);
  EXPECT_EQ(held.changedFrames, wakeful.changedFrames);
}

TEST_F(InputHoldTest, ALoopThatChangesTheScreenIsNeverHeld) {
  const Outcome wakeful = Run(Wait::EveryRetrace, true, kKeyAt);
  const Outcome changing = Run(Wait::OrInput, true, kKeyAt);
  EXPECT_EQ(changing.idles, 0);
  EXPECT_EQ(changing.frame, wakeful.frame);
  EXPECT_EQ(changing.changedFrames, wakeful.changedFrames);
}

// Each flip of the blink is shown while the program is held, and the host
// wakes for little else.
TEST_F(InputHoldTest, TheBlinkGoesOnWhileAProgramIsHeldInTextMode) {
  const Outcome wakeful = Run(Wait::EveryRetrace, false, kKeyAt, true);
  const Outcome held = Run(Wait::OrInput, false, kKeyAt, true);
  EXPECT_EQ(held.frame, wakeful.frame);
  EXPECT_GE(wakeful.changedFrames, 40);  // 700 frames, a flip every 16
  EXPECT_EQ(held.changedFrames, wakeful.changedFrames);
  EXPECT_LE(held.idles, wakeful.changedFrames + 24);
}

// A pass that takes the pointer off, polls long enough for a frame to go
// out without it, and draws it again: held after it, the window must not
// keep that frame up until the key.
TEST_F(InputHoldTest, AHeldScreenShowsWhatThePassLeftNotAFrameFromItsMiddle) {
  Restart();
  platform::SetVesaMode(0x101);
  host->keyAt = kKeyAt;
  uint8_t* screen = platform::GraphicsWindow();
  for (;;) {
    for (int poll = 0; poll < 5; ++poll) platform::KeyWaiting();
    screen[HoldingHost::kPointerByte] = 0;  // the pointer erased
    for (int poll = 0; poll < 6; ++poll) platform::KeyWaiting();
    screen[HoldingHost::kPointerByte] = 0x41;  // and drawn again
    platform::WaitForRetraceOrInput();
    if (platform::KeyWaiting()) break;
  }
  EXPECT_GT(host->idles, 0) << "the loop was never held";
  EXPECT_EQ(host->longIdlesWithoutPointer, 0) << "a frame without the pointer stayed up while the program was held";
}

// A script's key comes with a retrace's start: a held program reads it in
// the pass that follows that start, not a retrace later.
TEST_F(InputHoldTest, AScriptsKeyIsReadRightAfterItsRetrace) {
  const std::string path = ::testing::TempDir() + "zelto_hold_test_" + std::to_string(getpid()) + ".script";
  auto runScripted = [&](Wait wait) {
    Restart();
    platform::SetVesaMode(0x101);
    std::ofstream(path) << "wait 500\nkey k\nwait 1\n";
    std::string error;
    EXPECT_TRUE(platform::LoadScript(path, error)) << error;
    return RunUntilKey(wait, false);
  };
  const Outcome wakeful = runScripted(Wait::EveryRetrace);
  const Outcome held = runScripted(Wait::OrInput);
  std::remove(path.c_str());
  EXPECT_EQ(held.frame, wakeful.frame);
  EXPECT_EQ(held.time, wakeful.time);
  EXPECT_LT(held.idles, 24);
}

// ZELTO_HOLD_CHECK: a wait that would hold runs the pass instead; a pass
// that then changes the screen with no input since is reported, with the
// rows it changed, and a loop that keeps the contract runs as a wakeful one.
TEST_F(InputHoldTest, TheHoldCheckReportsAPassThatAHoldWouldHaveSkipped) {
  static std::vector<std::string> reports;
  reports.clear();
  platform::holdCheckFailed = [](const std::string& what) { reports.push_back(what); };
  platform::settings.holdCheck = true;
  struct Case {
    int changeAtPass;  // the pass that writes a new byte without input (-1: none)
    size_t reports;
  };
  for (const Case c : {Case{-1, 0}, Case{40, 1}}) {
    SCOPED_TRACE(c.changeAtPass);
    reports.clear();
    const Outcome wakeful = Run(Wait::EveryRetrace, false, kKeyAt);
    platform::settings.holdCheck = true;
    Restart();
    platform::settings.holdCheck = true;
    platform::SetVesaMode(0x101);
    host->keyAt = kKeyAt;
    uint8_t* screen = platform::GraphicsWindow();
    for (int pass = 0;; ++pass) {
      screen[3 * 640] = pass >= c.changeAtPass && c.changeAtPass >= 0 ? 0x42 : 0x41;
      platform::WaitForRetraceOrInput();
      if (platform::KeyWaiting()) break;
    }
    EXPECT_EQ(host->idles, 0) << "the check holds nothing";
    EXPECT_EQ(reports.size(), c.reports);
    if (c.changeAtPass < 0) {
      EXPECT_EQ(platform::machine.frameCounter, wakeful.frame);
    } else if (!reports.empty()) {
      EXPECT_NE(reports[0].find("display rows 3..3"), std::string::npos) << reports[0];
    }
  }
  platform::settings.holdCheck = false;
  platform::holdCheckFailed = nullptr;
}

}  // namespace
