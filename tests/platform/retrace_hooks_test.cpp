// The clock's retrace-edge hooks: each runs once at every edge of its kind,
// in the order the hooks were added, after the frame is counted at a
// retrace's start and after the host's Present when a frame is shown.
#include <string>

#include "platform_fixture.h"

namespace {

// The hooks stay added for the rest of the process: they record only while
// a test of this file listens.
bool listening = false;
std::string seen;

void Log(char what) {
  if (listening) seen += what + std::to_string(platform::machine.frameCounter) + " ";
}
void HookA() { Log('a'); }
void HookB() { Log('b'); }
void HookEnd() { Log('e'); }

struct PresentCounting final : platform::Host {
  bool RealTime() const override { return false; }
  platform::Nanos Clock() override { return platform::machine.now; }
  void SleepUntil(platform::Nanos) override {}
  void PumpEvents() override {}
  void Present() override {
    if (listening) seen += "present ";
  }
  void StartTone(uint16_t) override {}
  void StopTone() override {}
};

using RetraceHookTest = PlatformTest;

TEST_F(RetraceHookTest, HooksRunOnceEachInTheirOrderAtTheirEdge) {
  platform::host = std::make_unique<PresentCounting>();
  platform::AddRetraceHook(platform::RetraceEdge::Start, HookA);
  platform::AddRetraceHook(platform::RetraceEdge::Start, HookB);
  platform::AddRetraceHook(platform::RetraceEdge::Start, HookA);  // already there: no second run
  platform::AddRetraceHook(platform::RetraceEdge::End, HookEnd);
  seen.clear();
  listening = true;
  platform::WaitForRetrace();
  platform::WaitForRetraceEnd();
  platform::WaitForRetrace();
  listening = false;
  EXPECT_EQ(seen, "a1 b1 present e1 a2 b2 ");
}

}  // namespace
