// The VGA card with its VESA extension: the modes, video memory behind the
// banked window, the DAC, the CRT controller, the cursor and the character
// generator.
#pragma once

#include <cstdint>

namespace platform {

enum class DisplayMode : uint8_t { Text80x25, Mode13h, Svga640x480 };

inline constexpr uint32_t kBankBytes = 65536;
inline constexpr uint32_t kSvgaBanks = 5;                              // 640x480 fills banks 0..4
inline constexpr uint32_t kSvgaMemoryBytes = kSvgaBanks * kBankBytes;  // 327680
inline constexpr uint32_t kTextMemoryBytes = 32768;                    // B800:0000..7FFF
inline constexpr uint32_t kMode13hBytes = 64000;

// BIOS mode set (INT 10h, AH = 0): 3 gives 80x25 colour text (screen cleared
// to grey on black, CRTC start address and row scan 0), 13h gives 320x200x256
// (memory cleared). Other modes are ignored. Both load the default palette.
void SetBiosMode(uint8_t mode);

// VESA set mode: 101h gives 640x480x256 with the window at bank 0. Returns
// false (and changes nothing) for any other mode.
bool SetVesaMode(uint16_t mode);

// The fields of the VESA mode information block that the program reads.
struct VesaModeInfo {
  uint16_t winGranularityKb;
  uint16_t xResolution;
};
VesaModeInfo GetVesaModeInfo(uint16_t mode);

// The VESA window function: shows video memory from position x granularity
// on in the A000h window. Positions beyond the five banks show a sink that
// swallows writes and reads as 0.
void SetWindowPosition(uint16_t position);

// The 64 KB graphics window at A000h: the current bank in 640x480, the whole
// 320x200 screen in mode 13h.
uint8_t* GraphicsWindow();
// The same window for reading only. What is handed out this way cannot be
// written through, so the display does not compare it at the next frame.
const uint8_t* GraphicsWindowToRead();
// A string store of `count` bytes of `colour` from `offset` of the graphics
// window on (REP STOSB into A000h), cut at the window's end. Only the rows
// it wrote are compared at the next frame.
void FillGraphicsWindow(uint16_t offset, uint8_t colour, uint16_t count);

// Colour text memory at B800h: 16384 cells of (character, attribute).
uint8_t* TextMemory();

DisplayMode CurrentDisplayMode();

// The DAC: 256 entries of three 6-bit components. Writes keep the low six
// bits of each component.
void WriteDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void ReadDac(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);

// CRT controller: the text start address (in cells, latched at the start of
// a retrace) and the preset row scan (0..15, latched at its end).
void SetCrtcStartAddress(uint16_t cellOffset);
void SetPresetRowScan(uint8_t rowScan);
// Text cursor shape (INT 10h AH = 1); start above end hides it.
void SetCursorShape(uint8_t startLine, uint8_t endLine);

// Loads the card's character generator with 256 glyphs of 8x16 (16 bytes a
// glyph, bit 7 leftmost): the text-mode display draws with them.
void SetTextModeFont(const uint8_t* glyphs4096);

}  // namespace platform
