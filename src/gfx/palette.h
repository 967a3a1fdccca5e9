// The DAC, the saved palette every fade-in aims at, and the retrace wait
// that paces fades and pointer loops.
#pragma once

#include <array>
#include <cstdint>

namespace gfx {

inline constexpr int kFadeSteps = 64;

// Entry i at 3 * i as red, green, blue (6-bit components).
extern std::array<uint8_t, 768> SavedPalette;

void WaitRetrace();
// The wait of a loop that reacts only to input (platform::WaitForRetraceOrInput).
void WaitRetraceOrInput();
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);
void BlackOut();
// All 256 DAC entries into `palette`, entry i at 3 * i.
void ReadPalette(std::array<uint8_t, 768>& palette);
// ReadPalette into SavedPalette.
void SavePalette();
void FadeToBlack();
void FadeIn();
void FadeToWhite();

}  // namespace gfx
