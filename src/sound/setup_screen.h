// The renderer of the sound setup dialog in the VGA's 320x200 mode with 256
// colours: the mode set, the retrace wait, pixel access, DAC entries,
// whole-screen fill and copy, a four-neighbour blur, scaled 8x16 text and
// the scrolling line that every line of the dialog uses.
//
// Every buffer is 320x200 bytes, pixel (x, y) at offset 320 * y + x, with
// no clipping: a pixel beyond column 319 lands on the next row. Accesses
// beyond the buffer's 64000 bytes are dropped (reads give 0), so no call
// can reach memory outside it.
#pragma once

#include <cstdint>
#include <string_view>

namespace sound {

inline constexpr uint16_t kVgaWidth = 320;
inline constexpr uint16_t kVgaHeight = 200;
inline constexpr uint32_t kVgaBufferBytes = 64000;
inline constexpr uint8_t kMode13h = 0x13;
// The input status bit that is set during the vertical retrace.
inline constexpr uint8_t kRetraceBit = 8;
// The colour of all of the dialog's text.
inline constexpr uint8_t kSetupTextColour = 60;

// Where ScrollText composes sharp text; the setup dialog allocates it and
// keeps it for its whole run. Nothing here clears it.
extern uint8_t* TextLayer;
// Where the blur is applied before a frame is shown.
extern uint8_t* EffectLayer;

// The screen: video memory in mode 13h.
uint8_t* VgaScreen();

// BIOS video mode set; used with 13h.
void VgaSetMode(uint8_t mode);
// Waits while the input status AND mask is set, then while it is clear:
// with kRetraceBit it returns at the start of the next vertical retrace,
// also when called during one. The stand-in status port models only the
// retrace bit; a mask without it returns at once.
void VgaWaitRetrace(uint8_t mask);

void VgaPutPixel(uint16_t x, uint16_t y, uint8_t colour, uint8_t* buffer);
uint8_t VgaGetPixel(uint16_t x, uint16_t y, const uint8_t* buffer);
void VgaSetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

// EffectLayer, cleared to 0; an exhausted heap is the run-time error 203.
void AllocEffectLayer();
void FreeEffectLayer();

void VgaFillScreen(uint8_t* buffer, uint8_t colour);
void VgaCopyScreen(const uint8_t* source, uint8_t* destination);

// For i from start to start + count - 1 in increasing order, in place:
// buffer[i] := ((left + right + above + below) mod 256) div 4. Left and
// above have already been blurred in the same pass; the pixel itself takes
// no part. Neighbours outside the buffer count as 0.
void VgaBlur(uint32_t start, uint32_t count, uint8_t* buffer);

// Each set bit of each glyph row becomes a scaleX x scaleY block; character
// k (from 0) fills columns x + 8 * scaleX * k + 1 .. x + 8 * scaleX * (k + 1)
// and rows y + 1 .. y + 16 * scaleY. Clear bits leave the buffer alone.
void VgaDrawText(uint16_t x, uint16_t y, uint8_t colour, uint8_t scaleX, uint8_t scaleY, std::string_view text,
                 const uint8_t* font, uint8_t* buffer);

// The dialog's line at row y: the characters stream in at the right edge
// two at a time and across the band of rows y .. y + 16 * scaleY to the left,
// pushing out the line the band held, for n + 5 frames (n the text's
// length); then the finished line shows blurred from x = 1. Composed in
// TextLayer, blurred in EffectLayer, only the band copied to the screen,
// one frame per vertical retrace.
void ScrollText(uint16_t y, uint8_t scaleY, std::string_view text);

// The work of one ScrollText frame before it is shown: TextLayer copied to
// EffectLayer and the band of rows y .. y + 16 * scaleY - 1 blurred there.
void BlurBand(uint16_t y, uint8_t scaleY);

}  // namespace sound
