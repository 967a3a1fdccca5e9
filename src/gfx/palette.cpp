#include "gfx/palette.h"

#include "platform/clock.h"
#include "platform/video.h"

namespace gfx {

std::array<uint8_t, 768> SavedPalette{};

namespace {

// One fade: 64 steps, each right after the start of a retrace, every
// component moved by at most one towards its target.
template <typename Rule>
void Fade(Rule rule) {
  for (int step = 0; step < kFadeSteps; ++step) {
    WaitRetrace();
    for (int i = 0; i < 256; ++i) {
      uint8_t rgb[3];
      GetDacEntry(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
      for (int c = 0; c < 3; ++c) rgb[c] = rule(rgb[c], SavedPalette[3 * i + c]);
      SetDacEntry(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
    }
  }
}

}  // namespace

void WaitRetrace() { platform::WaitForRetrace(); }
void WaitRetraceOrInput() { platform::WaitForRetraceOrInput(); }

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  platform::WriteDac(index, red, green, blue);
}

void GetDacEntry(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  platform::ReadDac(index, red, green, blue);
}

void BlackOut() {
  for (int i = 0; i < 256; ++i) SetDacEntry(static_cast<uint8_t>(i), 0, 0, 0);
}

void ReadPalette(std::array<uint8_t, 768>& palette) {
  for (int i = 0; i < 256; ++i)
    GetDacEntry(static_cast<uint8_t>(i), palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
}

void SavePalette() { ReadPalette(SavedPalette); }

void FadeToBlack() {
  Fade([](uint8_t c, uint8_t) { return static_cast<uint8_t>(c != 0 ? c - 1 : 0); });
}

void FadeIn() {
  Fade([](uint8_t c, uint8_t target) { return static_cast<uint8_t>(c != target ? c + 1 : c); });
}

void FadeToWhite() {
  Fade([](uint8_t c, uint8_t) { return static_cast<uint8_t>(c != 63 ? c + 1 : c); });
}

}  // namespace gfx
