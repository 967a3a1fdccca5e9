#include "sound/setup_screen.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gfx/fonts.h"
#include "platform/clock.h"
#include "platform/run_error.h"
#include "platform/video.h"

namespace sound {

uint8_t* TextLayer = nullptr;
uint8_t* EffectLayer = nullptr;

namespace {

constexpr uint32_t kRowBytes = kVgaWidth;
constexpr uint32_t kBandBytesPerScale = 16 * kRowBytes;  // one glyph height of rows

uint32_t Offset(uint32_t x, uint32_t y) { return kRowBytes * y + x; }

void PutByte(uint8_t* buffer, uint32_t offset, uint8_t colour) {
  if (offset < kVgaBufferBytes) buffer[offset] = colour;
}

uint8_t BlurredValue(unsigned left, unsigned right, unsigned above, unsigned below) {
  return static_cast<uint8_t>(((left + right + above + below) & 0xFF) >> 2);
}

// The band's rows slide 16 pixels to the left; the 16 columns before the
// right edge's last one are emptied for the next characters.
void SlideBandLeft(uint16_t y, uint8_t scaleY) {
  const uint32_t lastRow = std::min<uint32_t>(y + 16u * scaleY, kVgaHeight - 1);
  for (uint32_t row = y; row <= lastRow; ++row) {
    uint8_t* line = TextLayer + Offset(0, row);
    std::memmove(line, line + 16, 304);
    std::memset(line + 303, 0, 16);
  }
}

void CopyBandToScreen(uint16_t y, uint8_t scaleY) {
  const uint32_t from = Offset(0, y);
  if (from >= kVgaBufferBytes) return;
  const uint32_t bytes = std::min<uint32_t>(kBandBytesPerScale * scaleY, kVgaBufferBytes - from);
  std::memcpy(VgaScreen() + from, EffectLayer + from, bytes);
}

}  // namespace

uint8_t* VgaScreen() { return platform::GraphicsWindow(); }

void VgaSetMode(uint8_t mode) { platform::SetBiosMode(mode); }

void VgaWaitRetrace(uint8_t mask) {
  if (mask & kRetraceBit) platform::WaitForRetrace();
}

void VgaPutPixel(uint16_t x, uint16_t y, uint8_t colour, uint8_t* buffer) { PutByte(buffer, Offset(x, y), colour); }

uint8_t VgaGetPixel(uint16_t x, uint16_t y, const uint8_t* buffer) {
  const uint32_t offset = Offset(x, y);
  return offset < kVgaBufferBytes ? buffer[offset] : 0;
}

void VgaSetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  platform::WriteDac(index, red, green, blue);
}

void AllocEffectLayer() {
  EffectLayer = new (std::nothrow) uint8_t[kVgaBufferBytes]();
  if (!EffectLayer) platform::RunError(platform::dos_error::kHeapOverflow);
}

void FreeEffectLayer() {
  delete[] EffectLayer;
  EffectLayer = nullptr;
}

void VgaFillScreen(uint8_t* buffer, uint8_t colour) { std::memset(buffer, colour, kVgaBufferBytes); }

void VgaCopyScreen(const uint8_t* source, uint8_t* destination) { std::memcpy(destination, source, kVgaBufferBytes); }

void VgaBlur(uint32_t start, uint32_t count, uint8_t* buffer) {
  const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{start} + count, kVgaBufferBytes));
  const auto at = [&](uint32_t i) -> unsigned { return i < kVgaBufferBytes ? buffer[i] : 0; };
  uint32_t i = start;
  // The first row has no row above it and the last none below: those
  // neighbours are read with the buffer's bounds in mind.
  for (; i < end && i < kRowBytes; ++i)
    buffer[i] = BlurredValue(i > 0 ? buffer[i - 1] : 0, at(i + 1), 0, at(i + kRowBytes));
  const uint32_t middleEnd = std::min(end, kVgaBufferBytes - kRowBytes);
  for (; i < middleEnd; ++i)
    buffer[i] = BlurredValue(buffer[i - 1], buffer[i + 1], buffer[i - kRowBytes], buffer[i + kRowBytes]);
  for (; i < end; ++i) buffer[i] = BlurredValue(buffer[i - 1], at(i + 1), buffer[i - kRowBytes], 0);
}

void VgaDrawText(uint16_t x, uint16_t y, uint8_t colour, uint8_t scaleX, uint8_t scaleY, std::string_view text,
                 const uint8_t* font, uint8_t* buffer) {
  for (uint32_t r = 0; r < 16; ++r)
    for (size_t k = 0; k < text.size(); ++k) {
      const uint8_t bits = font[16 * static_cast<uint8_t>(text[k]) + r];
      for (uint32_t b = 0; b < 8; ++b) {
        if (!(bits & (0x80 >> b))) continue;
        const uint32_t left = x + 8u * scaleX * k + scaleX * b + 1;
        const uint32_t top = y + scaleY * r + 1;
        for (uint32_t v = 0; v < scaleY; ++v)
          for (uint32_t u = 0; u < scaleX; ++u) PutByte(buffer, Offset(left + u, top + v), colour);
      }
    }
}

void BlurBand(uint16_t y, uint8_t scaleY) {
  VgaCopyScreen(TextLayer, EffectLayer);
  VgaBlur(Offset(0, y), kBandBytesPerScale * scaleY, EffectLayer);
}

void ScrollText(uint16_t y, uint8_t scaleY, std::string_view text) {
  const size_t n = text.size();
  const size_t last = 2 * n + 10;
  // Characters are numbered from 1; odd steps below n bring in a pair.
  for (size_t step = 1;; ++step) {
    if (step < n) {
      VgaDrawText(302, y, kSetupTextColour, 1, scaleY, text.substr(step - 1, 1), gfx::SetupFont, TextLayer);
      VgaDrawText(310, y, kSetupTextColour, 1, scaleY, text.substr(step, 1), gfx::SetupFont, TextLayer);
    }
    ++step;
    SlideBandLeft(y, scaleY);
    BlurBand(y, scaleY);
    // Unpaced, the frames would flash past on a modern machine: each one
    // waits for a retrace, as on the machines of the program's day.
    VgaWaitRetrace(kRetraceBit);
    CopyBandToScreen(y, scaleY);
    if (step == last) break;
  }
  VgaDrawText(1, y, kSetupTextColour, 1, scaleY, text, gfx::SetupFont, TextLayer);
  VgaCopyScreen(TextLayer, EffectLayer);
  VgaBlur(kRowBytes, 63680, EffectLayer);
  VgaWaitRetrace(kRetraceBit);
  CopyBandToScreen(y, scaleY);
}

}  // namespace sound
