// The XMS driver: free memory, blocks of extended memory and the move
// function between them and the graphics window.
#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"

namespace platform {

namespace {

// A real-mode address inside the graphics window: the window's bytes.
uint8_t* ConventionalBytes(uint32_t realModeAddress, uint32_t length) {
  const uint32_t segment = realModeAddress >> 16;
  const uint32_t offset = realModeAddress & 0xFFFF;
  // A lower segment would make the unsigned subtraction below wrap.
  if (segment < 0xA000) return nullptr;
  // A segment step is 16 bytes: A001:0004 gives 1 * 16 + 4 = 20.
  const uint32_t linear = (segment - 0xA000) * 16 + offset;
  if (linear + length > kBankBytes) return nullptr;
  return GraphicsWindow() + linear;
}

uint8_t* BlockBytes(uint16_t handle, uint32_t offset, uint32_t length) {
  const auto block = machine.xmsBlocks.find(handle);
  if (block == machine.xmsBlocks.end()) return nullptr;
  // The sum is taken in 64 bits, so a large offset plus length cannot wrap round and pass.
  if (uint64_t{offset} + length > block->second.size()) return nullptr;
  return block->second.data() + offset;
}

uint8_t* MoveEnd(uint16_t handle, uint32_t address, uint32_t length) {
  // For handle 0 the address is a segment and offset pair; for a block it is a plain byte offset.
  return handle == 0 ? ConventionalBytes(address, length) : BlockBytes(handle, address, length);
}

}  // namespace

bool XmsInstalled() { return machine.xmsPresent; }

uint16_t XmsFreeKb() {
  if (!machine.xmsPresent) return 0;
  return static_cast<uint16_t>(std::min<uint32_t>(machine.xmsReportedKb, 0xFFFF));
}

uint16_t XmsAllocate(uint16_t kilobytes) {
  // Handles are not reused after XmsFree. Once the counter stands at 0, allocation fails, because
  // 0 names conventional memory in a move.
  if (!machine.xmsPresent || machine.nextXmsHandle == 0) return 0;
  const uint16_t handle = machine.nextXmsHandle++;
  machine.xmsBlocks[handle] = std::vector<uint8_t>(size_t{kilobytes} * 1024, 0);
  return handle;
}

void XmsFree(uint16_t handle) { machine.xmsBlocks.erase(handle); }

bool XmsMove(const XmsMoveRecord& record) {
  if (record.length % 2 != 0) return false;
  uint8_t* source = MoveEnd(record.sourceHandle, record.sourceOffset, record.length);
  uint8_t* destination = MoveEnd(record.destHandle, record.destOffset, record.length);
  // Both ends are resolved before any byte is copied, so a bad one leaves the other untouched.
  if (!source || !destination) return false;
  // Source and destination may overlap within one block, which memcpy would not allow.
  std::memmove(destination, source, record.length);
  return true;
}

}  // namespace platform
