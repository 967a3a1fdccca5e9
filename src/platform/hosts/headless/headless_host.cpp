// No window: a virtual clock that moves only when the program waits.
#include "platform/machine.h"

namespace platform {

void TakeSignalRequests();

namespace {

struct HeadlessBackend final : Backend {
  bool RealTime() const override { return false; }
  Nanos Clock() override { return machine.now; }
  void SleepUntil(Nanos) override {}
  void PumpEvents() override { TakeSignalRequests(); }
  void Present() override {}
  void StartTone(uint16_t) override {}
  void StopTone() override {}
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace platform
