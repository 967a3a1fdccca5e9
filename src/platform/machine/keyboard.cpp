// The keyboard controller's port 60h and the BIOS keyboard buffer, and the
// close request that makes the keyboard look as if Esc were held down.
#include "platform/machine/machine.h"

namespace platform {

namespace {

constexpr size_t kKeyBufferCapacity = 15;

}  // namespace

// Under a close request port 60h reads Esc, and at every retrace an Esc
// waits in an empty buffer. The buffer is refilled per retrace, not at once,
// so that a loop which empties the buffer still ends.
void HoldEscForCloseRequest() {
  if (machine.closeRequests > 0) machine.port60 = scan::kEsc;
}

void RefillEscForCloseRequest() {
  if (machine.closeRequests > 0 && machine.keyBuffer.empty() && machine.pendingScanCode < 0)
    machine.keyBuffer.push_back({scan::kEscCharacter, scan::kEsc});
}

void PushKeystroke(Keystroke key) {
  ++machine.inputEvents;
  if (machine.keyBuffer.size() < kKeyBufferCapacity) machine.keyBuffer.push_back(key);
}

void SetPort60(uint8_t scanCode) {
  ++machine.inputEvents;
  machine.port60 = scanCode;
}

uint8_t ReadPort60() {
  PollTick();
  return machine.port60;
}

bool KeyWaiting() {
  if (machine.pendingScanCode >= 0) return true;
  PollTick();
  return !machine.keyBuffer.empty();
}

uint8_t TakeKey() {
  if (machine.pendingScanCode >= 0) {
    const auto scan = static_cast<uint8_t>(machine.pendingScanCode);
    machine.pendingScanCode = -1;
    return scan;
  }
  while (machine.keyBuffer.empty()) PollTick();
  const Keystroke key = machine.keyBuffer.front();
  machine.keyBuffer.pop_front();
  if (key.character == 0) machine.pendingScanCode = key.scanCode;
  return key.character;
}

// The host decides what a further request means (the process's hosts end
// it at once on the second).
void RequestClose() {
  ++machine.inputEvents;
  ++machine.closeRequests;
  if (host) host->CloseRequested(machine.closeRequests);
  HoldEscForCloseRequest();
  RefillEscForCloseRequest();
}

}  // namespace platform
