// The 640x480x256 screen as the program sees it: five 64 KB banks of video
// memory behind one 64 KB window, pixel (x, y) at linear address
// y * rowPitch + x. Every primitive goes through the bank bookkeeping, so a
// run of pixels within one bank costs no window move.
#pragma once

#include <cstdint>

namespace gfx {

struct FrameBufferState {
  uint16_t rowPitch = 640;
  uint16_t granularity = 64;  // window granularity in KB
  uint16_t currentBank = 0;
};

extern FrameBufferState frameBuffer;

// Sets the VESA mode and reads the fields of its mode information that the
// program uses; the window is at bank 0 afterwards. The VESA status is not
// acted on: a mode the card lacks leaves the state as it was.
void SetSvgaMode(uint16_t mode);
// BIOS mode set; the program uses mode 3 (80x25 colour text).
void SetVideoMode(uint8_t mode);

void SelectBank(uint8_t bank);
// The bank pixel (x, y) lies in, as drawing that pixel would leave it.
void SelectBankOf(uint16_t x, uint16_t y);
void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
uint8_t GetPixel(uint16_t x, uint16_t y);
// Copies x2 - x1 + 1 bytes into row y in one block move when the run lies
// inside one bank; false (nothing written) when it crosses into the next bank
// or ends on a bank's last byte. The start's bank is selected either way.
// An empty range (x2 < x1) draws nothing and answers true.
bool PutSpan(uint16_t x1, uint16_t y, uint16_t x2, const uint8_t* source);
// Row y from x1 to x2 in one colour, a string store per bank the run lies
// in; what was drawn this way is all the display compares of it. Empty when
// x2 < x1; the part beyond video memory is dropped.
void FillSpan(uint16_t x1, uint16_t y, uint16_t x2, uint8_t colour);
// Whether row y from x1 to x2 holds only `colour` (as GetPixel reads it),
// read without handing out the window for writing.
bool SpanHolds(uint16_t x1, uint16_t y, uint16_t x2, uint8_t colour);
void SaveRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint8_t* buffer);
void RestoreRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, const uint8_t* buffer);
void DrawHLine(uint16_t x1, uint16_t x2, uint16_t y, uint8_t colour);
// Banks 0..4 to colour 0; bank 4 is selected afterwards.
void ClearScreen();

uint8_t ReadBufferByte(const uint8_t* buffer, uint16_t index);
void WriteBufferByte(uint8_t* buffer, uint8_t value, uint16_t index);
// Copies count bytes as count / 2 words followed by one byte when odd.
void CopyBlock(const uint8_t* source, uint8_t* destination, uint16_t count);

}  // namespace gfx
