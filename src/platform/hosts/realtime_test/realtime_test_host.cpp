// A real-time host for tests: the window's rules without a window. The
// machine runs as in a window (a quiet screen is held until input comes, a
// script's input goes through the real-time hosts' queue and press rule),
// but the clock is virtual and jumps to whatever the machine asks to sleep
// to, so a script plays in a fraction of its time, and unattended: a
// played-out script ends the run, and the sound renders in virtual time
// as headless. The end-to-end scripts run through it to show that the hold
// and the input rule change nothing a script can see.
#include "platform/hosts/host_input.h"
#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

class RealTimeTestBackend final : public Backend {
 public:
  RealTimeTestBackend() { StartHostInput(); }

  bool RealTime() const override { return true; }
  bool Unattended() const override { return true; }
  Nanos Clock() override { return clock_; }
  void SleepUntil(Nanos when) override { clock_ = std::max(clock_, when); }
  void PumpEvents() override { TakeSignalRequests(); }
  void Present() override {}
  void StartTone(uint16_t) override {}
  void StopTone() override {}
  void CloseRequested(int requests) override { EndOnSecondCloseRequest(requests); }

 private:
  Nanos clock_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeRealTimeTestBackend() { return std::make_unique<RealTimeTestBackend>(); }

}  // namespace platform
