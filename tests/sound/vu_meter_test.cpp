// The VU meter's drawing: one bar per channel of thin level lines in four
// colour bands, cleared above the level; the background clears 14 bars.
#include "gfx/frame_buffer.h"
#include "platform/machine/machine.h"
#include "sound/music_control.h"
#include "sound_fixture.h"

namespace {

uint8_t Pixel(int x, int y) { return platform::machine.svgaMemory[size_t(y) * 640 + size_t(x)]; }

// The colour of level line `level` of bar `bar`, or -1 when its ten pixels
// are not all one colour.
int LineColour(int bar, int level) {
  const int y = 280 - 2 * level, left = 411 + 11 * bar;
  for (int x = left; x < left + 10; ++x)
    if (Pixel(x, y) != Pixel(left, y)) return -1;
  return Pixel(left, y);
}

TEST_F(SoundTest, BarsShowTheirLevelInFourBandsAndClearTheRest) {
  gfx::SetSvgaMode(0x101);
  std::fill(platform::machine.svgaMemory.begin(), platform::machine.svgaMemory.end(), uint8_t{7});
  sound::DrawVuBackground(410, 280);
  sound::currentPlayInfo.channelCount = 3;
  sound::currentPlayInfo.channels[0].volume = 0;
  sound::currentPlayInfo.channels[1].volume = 10;
  sound::currentPlayInfo.channels[2].volume = 64;
  sound::DrawVuMeter(410, 280);

  struct Line {
    int bar, level, colour;
  };
  const Line lines[] = {
      {0, 1, 0},    {0, 64, 0},                                                         // at 0: empty
      {1, 1, 251},  {1, 10, 251}, {1, 11, 0},   {1, 64, 0},                             // at 10: ten lines of 251
      {2, 1, 251},  {2, 10, 251}, {2, 11, 32},  {2, 30, 32}, {2, 31, 255},              // at 64: all four bands
      {2, 50, 255}, {2, 51, 249}, {2, 64, 249}, {13, 0, 0},  {13, 64, 0},  {3, 30, 0},  // past the channels: cleared
  };
  for (const Line& line : lines)
    EXPECT_EQ(LineColour(line.bar, line.level), line.colour) << "bar " << line.bar << " level " << line.level;
  EXPECT_EQ(Pixel(411, 279), 7);  // the rows between the lines are left alone
  EXPECT_EQ(Pixel(410, 280), 7);  // and so is the gap column before each bar
  EXPECT_EQ(Pixel(564, 280), 7);  // and everything right of the 14th bar
}

// The meter writes only the lines whose pixels differ from what they must
// show, judged by video memory itself: a line something else painted over
// is drawn again. The display then compares only the rows written, one
// level line crossing from bank 1 into bank 2 included (bar 9, level 38).
TEST_F(SoundTest, OnlyLinesThatDifferAreWrittenAndCompared) {
  gfx::SetSvgaMode(0x101);
  sound::DrawVuBackground(410, 280);
  sound::currentPlayInfo.channelCount = 10;
  for (auto& channel : sound::currentPlayInfo.channels) channel.volume = 20;
  sound::DrawVuMeter(410, 280);
  platform::ShownState inputs;
  platform::TakeShownChange(inputs);

  sound::currentPlayInfo.channels[9].volume = 40;                     // lines 21..40 of bar 9 light up
  platform::machine.svgaMemory[size_t(280 - 2 * 5) * 640 + 415] = 1;  // a stray pixel in bar 0, line 5
  sound::DrawVuMeter(410, 280);
  EXPECT_EQ(LineColour(9, 38), 255);
  EXPECT_EQ(LineColour(9, 21), 32);
  EXPECT_EQ(LineColour(9, 41), 0);
  EXPECT_EQ(LineColour(0, 5), 251);
  const platform::FrameChange change = platform::TakeShownChange(inputs);
  ASSERT_FALSE(change.whole);
  std::vector<int> rows;
  for (const platform::RowBand& band : change.rows)
    for (int row = band.top; row < band.bottom; ++row) rows.push_back(row);
  std::vector<int> expected;
  for (int level = 40; level >= 21; --level) expected.push_back(280 - 2 * level);
  // (Row 270 was written again too, but to what the display showed last.)
  EXPECT_EQ(rows, expected);
  // Drawn pixel by pixel, the last pixel (bar 9's top line) leaves the
  // window on bank 1.
  EXPECT_EQ(gfx::frameBuffer.currentBank, 1);
}

}  // namespace
