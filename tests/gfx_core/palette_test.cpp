#include "gfx/palette.h"

#include <algorithm>

#include "machine_fixture.h"

namespace {

using PaletteTest = MachineTest;

void FillDac(uint8_t r, uint8_t g, uint8_t b) {
  for (int i = 0; i < 256; ++i) gfx::SetDacEntry(static_cast<uint8_t>(i), r, g, b);
}

TEST_F(PaletteTest, FadeToBlackShowsStepKInFrameK) {
  FillDac(63, 40, 1);
  recording->shownPalettes.clear();
  gfx::FadeToBlack();
  platform::WaitMilliseconds(5);  // past the end of the last step's retrace
  // Frame k (the k-th shown from the fade's start) shows the palette after
  // k steps, the last one included.
  ASSERT_EQ(recording->shownPalettes.size(), 64u);
  for (int k = 1; k <= 64; ++k) {
    const auto& frame = recording->shownPalettes[k - 1];
    ASSERT_EQ(frame[0], std::max(63 - k, 0)) << "frame " << k;
    ASSERT_EQ(frame[1], std::max(40 - k, 0)) << "frame " << k;
    ASSERT_EQ(frame[2], 0) << "frame " << k;
  }
  for (uint8_t component : platform::machine.dac) ASSERT_EQ(component, 0);
}

TEST_F(PaletteTest, FadeInRaisesTowardsTheSavedPalette) {
  FillDac(0, 0, 0);
  gfx::SetDacEntry(17, 63, 0, 20);
  gfx::SetDacEntry(18, 5, 63, 62);
  gfx::SavePalette();
  gfx::BlackOut();
  recording->shownPalettes.clear();
  gfx::FadeIn();
  platform::WaitMilliseconds(5);
  ASSERT_EQ(recording->shownPalettes.size(), 64u);
  const auto& frameTen = recording->shownPalettes[9];
  EXPECT_EQ((std::array<uint8_t, 3>{frameTen[51], frameTen[52], frameTen[53]}), (std::array<uint8_t, 3>{10, 0, 10}));
  EXPECT_EQ(recording->shownPalettes.back(), gfx::SavedPalette);
  EXPECT_EQ(platform::machine.dac, gfx::SavedPalette);
}

TEST_F(PaletteTest, FadeToWhiteEndsAtFullWhite) {
  FillDac(3, 0, 62);
  gfx::FadeToWhite();
  for (uint8_t component : platform::machine.dac) ASSERT_EQ(component, 63);
}

TEST_F(PaletteTest, BlackOutThenSaveGivesZeros) {
  FillDac(20, 30, 40);
  gfx::BlackOut();
  gfx::SavePalette();
  for (uint8_t component : gfx::SavedPalette) ASSERT_EQ(component, 0);
}

TEST_F(PaletteTest, ComponentsKeepTheirLowSixBits) {
  gfx::SetDacEntry(3, 64 + 5, 255, 63);
  uint8_t r, g, b;
  gfx::GetDacEntry(3, r, g, b);
  EXPECT_EQ(r, 5);
  EXPECT_EQ(g, 63);
  EXPECT_EQ(b, 63);
}

TEST_F(PaletteTest, RetraceWaitReturnsAtTheNextStartEvenDuringARetrace) {
  const platform::Nanos period = platform::RetracePeriod(platform::DisplayMode::Svga640x480);
  gfx::WaitRetrace();
  const platform::Nanos first = platform::machine.now;
  EXPECT_EQ(first % period, 0);
  gfx::WaitRetrace();  // starts at the retrace's start, inside it
  EXPECT_EQ(platform::machine.now, first + period);
}

}  // namespace
