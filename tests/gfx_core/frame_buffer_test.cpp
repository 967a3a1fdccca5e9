#include <numeric>

#include "machine_fixture.h"

namespace {

using FrameBufferTest = MachineTest;

struct SpanCase {
  uint16_t x1, y, x2;
  bool accepted;
  uint16_t bankAfter;
};

TEST_F(FrameBufferTest, PutSpanAcceptsOnlyRunsThatEndInsideTheirBank) {
  const SpanCase cases[] = {
      {0, 0, 639, true, 0},      // a whole row of bank 0
      {0, 102, 255, false, 0},   // last pixel is the bank's last byte: the end lies in bank 1
      {0, 102, 254, true, 0},    // one short of the boundary
      {0, 102, 639, false, 0},   // crosses from bank 0 into bank 1; the start's bank stays selected
      {256, 102, 639, true, 1},  // starts on bank 1's first pixel
      {0, 479, 639, true, 4},
  };
  std::vector<uint8_t> source(640);
  std::iota(source.begin(), source.end(), 1);
  for (const SpanCase& c : cases) {
    FillVideo(0);
    gfx::SelectBank(3);
    EXPECT_EQ(gfx::PutSpan(c.x1, c.y, c.x2, source.data()), c.accepted) << c.x1 << "," << c.y << "," << c.x2;
    EXPECT_EQ(gfx::frameBuffer.currentBank, c.bankAfter);
    const uint32_t start = uint32_t{c.y} * 640 + c.x1;
    for (uint32_t i = 0; i <= uint32_t(c.x2 - c.x1); ++i)
      ASSERT_EQ(VideoByte(start + i), c.accepted ? source[i] : 0) << "pixel " << i;
  }
}

TEST_F(FrameBufferTest, PixelsFollowTheBankOfTheirAddress) {
  gfx::PutPixel(5, 5, 9);
  gfx::PutPixel(256, 102, 42);  // first pixel of bank 1
  EXPECT_EQ(gfx::frameBuffer.currentBank, 1);
  EXPECT_EQ(VideoByte(65536), 42);
  EXPECT_EQ(gfx::GetPixel(0, 0), 0);
  EXPECT_EQ(gfx::frameBuffer.currentBank, 0);
  EXPECT_EQ(gfx::GetPixel(5, 5), 9);
  EXPECT_EQ(gfx::GetPixel(256, 102), 42);
  gfx::PutPixel(639, 479, 7);
  EXPECT_EQ(VideoByte(479 * 640 + 639), 7);
}

TEST_F(FrameBufferTest, AccessesBeyondTheFiveBanksAreDropped) {
  // Row 26215 starts at bank 256, which an 8-bit bank number would wrap to 0.
  const uint8_t row[4] = {5, 6, 7, 8};
  gfx::PutPixel(0, 26215, 9);
  gfx::PutPixel(640, 511, 9);  // the first address past the five banks
  EXPECT_TRUE(gfx::PutSpan(0, 26215, 3, row));
  EXPECT_EQ(std::count(platform::machine.svgaMemory.begin(), platform::machine.svgaMemory.end(), 0), 327680);
  gfx::PutPixel(639, 511, 4);  // the last byte of bank 4, off screen but kept
  EXPECT_EQ(VideoByte(327679), 4);
  EXPECT_EQ(gfx::GetPixel(0, 26215), 0);
}

TEST_F(FrameBufferTest, SelectBankMovesTheWindowInGranularityUnits) {
  for (uint16_t granularity : {uint16_t{4}, uint16_t{64}}) {
    gfx::frameBuffer.granularity = granularity;
    platform::machine.windowGranularityKb = granularity;
    gfx::SelectBank(3);
    // A 4 KB granularity passes position 16 * bank; 64 KB passes the bank.
    EXPECT_EQ(platform::machine.windowBase, 3u * 65536) << granularity;
  }
}

TEST_F(FrameBufferTest, ClearScreenZeroesAllFiveBanksAndLeavesBankFourSelected) {
  FillVideo(0xAB);
  gfx::ClearScreen();
  EXPECT_EQ(std::count(platform::machine.svgaMemory.begin(), platform::machine.svgaMemory.end(), 0), 327680);
  EXPECT_EQ(gfx::frameBuffer.currentBank, 4);
}

TEST_F(FrameBufferTest, SavedRectangleComesBackExactly) {
  for (uint16_t y = 95; y < 110; ++y)
    for (uint16_t x = 240; x < 270; ++x) gfx::PutPixel(x, y, static_cast<uint8_t>(x * 3 + y));
  std::vector<uint8_t> saved(30 * 15);
  gfx::SaveRect(240, 95, 269, 109, saved.data());
  EXPECT_EQ(saved[0], static_cast<uint8_t>(240 * 3 + 95));
  EXPECT_EQ(saved[31], static_cast<uint8_t>(241 * 3 + 96));  // row after row, left to right
  for (uint16_t y = 95; y < 110; ++y) gfx::DrawHLine(240, 269, y, 1);
  gfx::RestoreRect(240, 95, 269, 109, saved.data());
  for (uint16_t y = 95; y < 110; ++y)
    for (uint16_t x = 240; x < 270; ++x) ASSERT_EQ(gfx::GetPixel(x, y), static_cast<uint8_t>(x * 3 + y));
}

TEST_F(FrameBufferTest, EmptyRangesDoNothing) {
  uint8_t buffer[4] = {1, 2, 3, 4};
  gfx::SaveRect(10, 10, 9, 12, buffer);
  gfx::RestoreRect(10, 12, 12, 11, buffer);
  gfx::DrawHLine(20, 19, 5, 9);
  const std::vector<uint8_t> source(65536, 7);
  EXPECT_TRUE(gfx::PutSpan(100, 3, 99, source.data()));
  EXPECT_TRUE(gfx::PutSpan(639, 0, 0, source.data()));
  EXPECT_EQ(std::count(platform::machine.svgaMemory.begin(), platform::machine.svgaMemory.end(), 0), 327680);
  EXPECT_EQ(buffer[0], 1);
}

TEST_F(FrameBufferTest, CopyBlockCopiesOddCountsWhole) {
  const uint8_t source[5] = {1, 2, 3, 4, 5};
  uint8_t destination[6] = {};
  gfx::CopyBlock(source, destination, 5);
  EXPECT_EQ(std::vector<uint8_t>(destination, destination + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0}));
}

}  // namespace
