// Whole screens kept in extended memory: the five 64 KB banks of video
// memory copied into a 328 KB block (bank b at offset b * 65536) and back,
// whole or in part.
#pragma once

#include <cstdint>

#include "platform/xms.h"

namespace gfx {

inline constexpr uint16_t kScreenStoreKb = 328;

bool DetectXms();
uint16_t XmsFreeKb();
uint16_t XmsAllocate(uint16_t kilobytes);
void XmsFree(uint16_t handle);
void XmsMove(const platform::XmsMoveRecord& record);

void SaveScreen(uint16_t handle);
void RestoreScreen(uint16_t handle);
void RestoreBanks(uint16_t handle, uint8_t first, uint8_t last);
void RestoreBankPart(uint16_t handle, uint8_t bank, uint16_t count);

}  // namespace gfx
