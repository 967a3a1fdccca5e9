// Inside the platform layer: the keys of a PC keyboard as the machine sees
// them, with the name scripts give them and how the host identifies them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

struct PcKey {
  const char* name;   // as scripts and recordings name it; "" when they cannot
  uint8_t makeCode;   // set 1, what port 60h reads while the key is down
  bool extended;      // the keyboard buffer holds it as 0, then the make code
  uint8_t character;  // what an ordinary key puts into the keyboard buffer
  uint16_t usbUsage;  // the USB keyboard usage, by which the host names keys
};

std::span<const PcKey> PcKeys();
// Nothing when no key has that name, usage or make code. A make code shared
// by two keys (the two Enter keys) finds the first.
const PcKey* FindPcKeyByName(std::string_view name);
const PcKey* FindPcKeyByUsbUsage(uint16_t usage);
const PcKey* FindPcKeyByMakeCode(uint8_t makeCode);

}  // namespace platform
