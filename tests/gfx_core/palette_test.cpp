#include "gfx/palette.h"

#include "machine_fixture.h"

namespace {

using PaletteTest = MachineTest;

void FillDac(uint8_t r, uint8_t g, uint8_t b) {
  for (int i = 0; i < 256; ++i) gfx::SetDacEntry(static_cast<uint8_t>(i), r, g, b);
}

TEST_F(PaletteTest, FadeToBlackTakesSixtyFourStepsOfOne) {
  FillDac(63, 40, 1);
  recording->shownPalettes.clear();
  gfx::FadeToBlack();
  gfx::WaitRetrace();
  gfx::WaitRetrace();
  // Frame j shows the palette after j steps: the step follows the retrace.
  ASSERT_GE(recording->shownPalettes.size(), 65u);
  EXPECT_EQ(recording->shownPalettes[62][0], 1);
  EXPECT_EQ(recording->shownPalettes[63][0], 0);
  EXPECT_EQ(recording->shownPalettes[39][1], 1);
  EXPECT_EQ(recording->shownPalettes[40][1], 0);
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
  gfx::WaitRetrace();
  gfx::WaitRetrace();
  const auto& afterTen = recording->shownPalettes[10];
  EXPECT_EQ((std::array<uint8_t, 3>{afterTen[51], afterTen[52], afterTen[53]}), (std::array<uint8_t, 3>{10, 0, 10}));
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
