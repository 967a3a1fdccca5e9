#include "gfx/frame_buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/video.h"

namespace gfx {

FrameBufferState frameBuffer;

namespace {

uint32_t LinearAddress(uint16_t x, uint16_t y) { return uint32_t{y} * frameBuffer.rowPitch + x; }

void EnsureBank(uint32_t address) {
  const auto bank = static_cast<uint16_t>(address >> 16);
  if (bank != frameBuffer.currentBank) SelectBank(static_cast<uint8_t>(bank));
}

// Video memory ends after the five banks; accesses beyond them are dropped
// (reads give 0), so a stray coordinate can never wrap onto the screen.
bool BeyondVideoMemory(uint32_t address) { return address >= platform::kSvgaMemoryBytes; }

uint8_t* WindowByte(uint32_t address) { return platform::GraphicsWindow() + (address & 0xFFFF); }

}  // namespace

void SetSvgaMode(uint16_t mode) {
  if (!platform::SetVesaMode(mode)) return;
  const platform::VesaModeInfo info = platform::GetVesaModeInfo(mode);
  frameBuffer.granularity = info.winGranularityKb;
  frameBuffer.rowPitch = info.xResolution;
  frameBuffer.currentBank = 0;
}

void SetVideoMode(uint8_t mode) { platform::SetBiosMode(mode); }

void SelectBank(uint8_t bank) {
  // 64 KB per bank expressed in granularity units; a granularity of 0 (no
  // mode information) is taken as 64 KB so the window still moves bank-wise.
  const uint32_t granularity = frameBuffer.granularity ? frameBuffer.granularity : 64;
  platform::SetWindowPosition(static_cast<uint16_t>((uint32_t{bank} * 64) / granularity));
  frameBuffer.currentBank = bank;
}

void SelectBankOf(uint16_t x, uint16_t y) {
  const uint32_t address = LinearAddress(x, y);
  if (!BeyondVideoMemory(address)) EnsureBank(address);
}

void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  const uint32_t address = LinearAddress(x, y);
  if (BeyondVideoMemory(address)) return;
  EnsureBank(address);
  *WindowByte(address) = colour;
}

uint8_t GetPixel(uint16_t x, uint16_t y) {
  const uint32_t address = LinearAddress(x, y);
  if (BeyondVideoMemory(address)) return 0;
  EnsureBank(address);
  return *WindowByte(address);
}

bool PutSpan(uint16_t x1, uint16_t y, uint16_t x2, const uint8_t* source) {
  if (x2 < x1) return true;  // an empty range: nothing to draw
  const uint32_t start = LinearAddress(x1, y);
  const auto count = static_cast<uint16_t>(x2 - x1 + 1);
  const uint32_t end = start + count;
  if (BeyondVideoMemory(start)) return true;  // nothing there to draw on
  EnsureBank(start);
  if ((end >> 16) != (start >> 16)) return false;
  CopyBlock(source, WindowByte(start), count);
  return true;
}

namespace {

// Runs x1..x2 of row y (x1 <= x2) as parts that each lie inside one bank:
// part(window offset, count) with the part's bank selected.
template <typename Part>
bool ForEachBankPart(uint16_t x1, uint16_t y, uint16_t x2, Part part) {
  uint32_t address = LinearAddress(x1, y);
  uint32_t left = uint32_t{x2} - x1 + 1;
  while (left > 0 && !BeyondVideoMemory(address)) {
    EnsureBank(address);
    const uint32_t inBank = std::min(left, platform::kBankBytes - (address & 0xFFFF));
    if (!part(static_cast<uint16_t>(address & 0xFFFF), static_cast<uint16_t>(inBank))) return false;
    address += inBank;
    left -= inBank;
  }
  return true;
}

}  // namespace

void FillSpan(uint16_t x1, uint16_t y, uint16_t x2, uint8_t colour) {
  if (x2 < x1) return;
  ForEachBankPart(x1, y, x2, [colour](uint16_t offset, uint16_t count) {
    platform::FillGraphicsWindow(offset, colour, count);
    return true;
  });
}

bool SpanHolds(uint16_t x1, uint16_t y, uint16_t x2, uint8_t colour) {
  if (x2 < x1) return true;
  // Beyond video memory reads give 0, as GetPixel's do.
  if (BeyondVideoMemory(LinearAddress(x2, y)) && colour != 0) return false;
  return ForEachBankPart(x1, y, x2, [colour](uint16_t offset, uint16_t count) {
    const uint8_t* bytes = platform::GraphicsWindowToRead() + offset;
    return std::all_of(bytes, bytes + count, [colour](uint8_t b) { return b == colour; });
  });
}

void SaveRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t* buffer) {
  uint16_t k = 0;
  for (uint32_t y = y1; y <= y2; ++y)
    for (uint32_t x = x1; x <= x2; ++x) buffer[k++] = GetPixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

void RestoreRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, const uint8_t* buffer) {
  uint16_t k = 0;
  for (uint32_t y = y1; y <= y2; ++y)
    for (uint32_t x = x1; x <= x2; ++x) PutPixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y), buffer[k++]);
}

void DrawHLine(uint16_t x1, uint16_t x2, uint16_t y, uint8_t colour) {
  for (uint32_t x = x1; x <= x2; ++x) PutPixel(static_cast<uint16_t>(x), y, colour);
}

void ClearScreen() {
  for (uint8_t bank = 0; bank < platform::kSvgaBanks; ++bank) {
    SelectBank(bank);
    std::memset(platform::GraphicsWindow(), 0, platform::kBankBytes);
  }
}

uint8_t ReadBufferByte(const uint8_t* buffer, uint16_t index) { return buffer[index]; }

void WriteBufferByte(uint8_t* buffer, uint8_t value, uint16_t index) { buffer[index] = value; }

void CopyBlock(const uint8_t* source, uint8_t* destination, uint16_t count) {
  // Word moves first, then the odd byte, as the block move of the original did;
  // the bytes that arrive are the same as a plain copy.
  std::memcpy(destination, source, count & ~1u);
  if (count & 1u) destination[count - 1] = source[count - 1];
}

}  // namespace gfx
