#include "gfx/screen_store.h"

#include "gfx/frame_buffer.h"
#include "platform/video.h"

namespace gfx {

namespace {

// The one move record every screen operation fills and hands to the driver.
platform::XmsMoveRecord moveRecord{};

const uint32_t kVideoWindow = platform::RealModeAddress(0xA000, 0x0000);

void MoveBankOut(uint16_t handle, uint8_t bank) {
  SelectBank(bank);
  moveRecord = {platform::kBankBytes, 0, kVideoWindow, handle, uint32_t{bank} * platform::kBankBytes};
  gfx::XmsMove(moveRecord);
}

void MoveBankIn(uint16_t handle, uint8_t bank, uint32_t count) {
  SelectBank(bank);
  moveRecord = {count, handle, uint32_t{bank} * platform::kBankBytes, 0, kVideoWindow};
  gfx::XmsMove(moveRecord);
}

}  // namespace

bool DetectXms() { return platform::XmsInstalled(); }
uint16_t XmsFreeKb() { return platform::XmsFreeKb(); }
uint16_t XmsAllocate(uint16_t kilobytes) { return platform::XmsAllocate(kilobytes); }
void XmsFree(uint16_t handle) { platform::XmsFree(handle); }
// The driver's success flag is not looked at, as on the original.
void XmsMove(const platform::XmsMoveRecord& record) { (void)platform::XmsMove(record); }

void SaveScreen(uint16_t handle) {
  for (uint8_t bank = 0; bank < platform::kSvgaBanks; ++bank) MoveBankOut(handle, bank);
}

void RestoreScreen(uint16_t handle) {
  for (uint8_t bank = 0; bank < platform::kSvgaBanks; ++bank) MoveBankIn(handle, bank, platform::kBankBytes);
}

void RestoreBanks(uint16_t handle, uint8_t first, uint8_t last) {
  for (unsigned bank = first; bank <= last; ++bank)
    MoveBankIn(handle, static_cast<uint8_t>(bank), platform::kBankBytes);
}

void RestoreBankPart(uint16_t handle, uint8_t bank, uint16_t count) { MoveBankIn(handle, bank, count); }

}  // namespace gfx
