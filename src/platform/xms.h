// The XMS driver: extended memory blocks and the move between them and the
// graphics window.
#pragma once

#include <cstdint>

namespace platform {

// Free memory is what ZELTO_XMS_KB says (default 16384); "none" means no
// driver. Allocation works whatever is reported.
bool XmsInstalled();
uint16_t XmsFreeKb();
uint16_t XmsAllocate(uint16_t kilobytes);  // 0 when the block cannot be had
void XmsFree(uint16_t handle);

// The driver's move record. Handle 0 names conventional memory; the only
// conventional address the program uses is the graphics window A000:0000,
// written as the real-mode address A0000000h.
struct XmsMoveRecord {
  uint32_t length;
  uint16_t sourceHandle;
  uint32_t sourceOffset;
  uint16_t destHandle;
  uint32_t destOffset;
};
// False when a handle or a range is bad; nothing is copied then.
bool XmsMove(const XmsMoveRecord& record);

inline constexpr uint32_t RealModeAddress(uint16_t segment, uint16_t offset) {
  return (uint32_t{segment} << 16) | offset;
}

}  // namespace platform
