// No window: a virtual clock that moves only when the program waits.
#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

struct HeadlessHost final : Host {
  bool RealTime() const override { return false; }
  Nanos Clock() override { return machine.now; }
  void SleepUntil(Nanos) override {}
  void PumpEvents() override { TakeSignalRequests(); }
  void Present() override {}
  void StartTone(uint16_t) override {}
  void StopTone() override {}
  void CloseRequested(int requests) override { EndOnSecondCloseRequest(requests); }
};

}  // namespace

std::unique_ptr<Host> MakeHeadlessHost() { return std::make_unique<HeadlessHost>(); }

}  // namespace platform
