// The mode-13h renderer of the sound setup dialog: blur, scaled text and
// the scrolling line.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "gfx/fonts.h"
#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"
#include "sound/setup_screen.h"

namespace {

using Buffer = std::vector<uint8_t>;  // exactly 64000 bytes: overruns show under ASan

uint8_t& At(Buffer& buffer, int x, int y) { return buffer[320 * y + x]; }

TEST(VgaBlur, SinglePixelSpreadsDownAndRightInOnePass) {
  Buffer buffer(sound::kVgaBufferBytes, 0);
  At(buffer, 100, 100) = 60;
  // The whole screen from row 1: row 199's lower neighbours lie outside.
  sound::VgaBlur(320, 63680, buffer.data());
  // Rows 99..101, columns 99..101: the pass runs in place, so the left and
  // upper neighbours are already blurred when a pixel is computed.
  const int expected[3][3] = {{0, 15, 3}, {15, 7, 2}, {3, 2, 1}};
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx) EXPECT_EQ(At(buffer, 99 + dx, 99 + dy), expected[dy][dx]) << dx << "," << dy;
  EXPECT_EQ(std::accumulate(buffer.begin(), buffer.end(), 0), 15 + 3 + 15 + 7 + 2 + 3 + 2 + 1);
}

TEST(VgaBlur, UniformAreaStaysAndTheSumWrapsAt256) {
  struct Case {
    uint8_t fill;
    uint32_t start, count;
    uint8_t first;  // the first pixel of the range afterwards
  };
  const Case cases[] = {
      {37, 320, 63360, 37},           // four equal neighbours: unchanged
      {63, 3200, 60480, 63},          // the dialog's brightest colour
      {100, 320 * 100 + 100, 1, 36},  // (400 mod 256) div 4
  };
  for (const Case& c : cases) {
    Buffer buffer(sound::kVgaBufferBytes, c.fill);
    sound::VgaBlur(c.start, c.count, buffer.data());
    EXPECT_EQ(buffer[c.start], c.first) << int(c.fill);
    if (c.count > 1) {
      EXPECT_TRUE(std::all_of(buffer.begin() + c.start, buffer.begin() + c.start + c.count,
                              [&](uint8_t v) { return v == c.fill; }));
    }
    EXPECT_EQ(buffer[c.start - 1], c.fill);  // nothing outside the range moves
    EXPECT_EQ(buffer[c.start + c.count], c.fill);
  }
}

TEST(VgaDrawText, EachSetBitIsAScaledBlockOnePixelRightAndBelowTheOrigin) {
  struct Case {
    uint16_t x, y;
    uint8_t scaleX, scaleY;
    const char* text;
    int firstColumn, lastColumn, firstRow, lastRow;  // the cells' bounds
  };
  const Case cases[] = {
      {80, 10, 2, 2, "?", 81, 96, 11, 42},
      {0, 0, 1, 1, "A?", 1, 16, 1, 16},
      {70, 80, 1, 2, "IN", 71, 86, 81, 112},
  };
  for (const Case& c : cases) {
    constexpr uint8_t kUntouched = 5;
    Buffer buffer(sound::kVgaBufferBytes, kUntouched);
    sound::VgaDrawText(c.x, c.y, 60, c.scaleX, c.scaleY, c.text, gfx::SetupFont, buffer.data());
    int inked = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool inCell = x >= c.firstColumn && x <= c.lastColumn && y >= c.firstRow && y <= c.lastRow;
        bool bit = false;
        if (inCell) {
          const int column = (x - c.firstColumn) / c.scaleX;
          const uint8_t glyph = static_cast<uint8_t>(c.text[column / 8]);
          const int row = (y - c.firstRow) / c.scaleY;
          bit = gfx::SetupFont[16 * glyph + row] & (0x80 >> (column % 8));
        }
        ASSERT_EQ(At(buffer, x, y), bit ? 60 : kUntouched) << c.text << " at " << x << "," << y;
        inked += bit;
      }
    EXPECT_GT(inked, 0) << c.text;
  }
}

TEST(VgaDrawText, PixelsBeyondTheBufferAreDropped) {
  Buffer buffer(sound::kVgaBufferBytes, 0);
  sound::VgaDrawText(310, 190, 60, 4, 4, "WW", gfx::SetupFont, buffer.data());
  sound::VgaPutPixel(319, 199, 9, buffer.data());
  sound::VgaPutPixel(0, 200, 9, buffer.data());
  EXPECT_EQ(sound::VgaGetPixel(319, 199, buffer.data()), 9);
  EXPECT_EQ(sound::VgaGetPixel(0, 200, buffer.data()), 0);
}

class ScrollTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::host = platform::MakeHeadlessHost();
    platform::ResetMachine();
    sound::VgaSetMode(sound::kMode13h);
    sound::TextLayer = textLayer.data();
    sound::AllocEffectLayer();
  }
  void TearDown() override {
    sound::FreeEffectLayer();
    sound::TextLayer = nullptr;
    platform::host.reset();
  }
  // Retraces waited for during the call.
  template <typename Call>
  uint64_t RetracesOf(Call call) {
    const uint64_t before = platform::machine.frameCounter;
    call();
    return platform::machine.frameCounter - before;
  }
  Buffer textLayer = Buffer(sound::kVgaBufferBytes, 0);
};

TEST_F(ScrollTextTest, RetraceWaitCalledDuringARetraceWaitsForTheNextOne) {
  sound::VgaWaitRetrace(sound::kRetraceBit);  // now at the start of a retrace
  const platform::Nanos inRetrace = platform::machine.now;
  EXPECT_EQ(RetracesOf([] { sound::VgaWaitRetrace(sound::kRetraceBit); }), 1u);
  EXPECT_EQ(platform::machine.now - inRetrace, platform::RetracePeriod(platform::DisplayMode::Mode13h));
  EXPECT_EQ(RetracesOf([] { sound::VgaWaitRetrace(1); }), 0u);
}

TEST_F(ScrollTextTest, EmptyTextOnlySlidesTheBandForFiveFrames) {
  At(textLayer, 200, 40) = 60;  // inside the band of rows 32..48
  At(textLayer, 200, 49) = 60;  // below it
  const uint64_t retraces = RetracesOf([] { sound::ScrollText(32, 1, ""); });
  EXPECT_EQ(retraces, 5u + 1u);  // five frames and the finished line
  EXPECT_EQ(At(textLayer, 200 - 5 * 16, 40), 60);
  EXPECT_EQ(At(textLayer, 200, 40), 0);
  EXPECT_EQ(At(textLayer, 200, 49), 60);
  // The screen shows the band blurred: the moved pixel's neighbours glow.
  EXPECT_EQ(sound::VgaGetPixel(120, 39, sound::VgaScreen()), 15);
  EXPECT_EQ(sound::VgaGetPixel(120, 49, sound::VgaScreen()), 0);  // outside the band nothing is shown
}

TEST_F(ScrollTextTest, ALineStreamsInOneFramePerRetraceAndEndsSharpAtColumnOne) {
  const std::string line = "1) Sound Blaster Pro (stereo)";                   // 29 characters
  std::fill(textLayer.begin() + 320 * 48, textLayer.begin() + 320 * 65, 33);  // the old line of the band
  const uint64_t retraces = RetracesOf([&] { sound::ScrollText(48, 1, line); });
  EXPECT_EQ(retraces, line.size() + 5 + 1);  // about half a second at 70 Hz

  // Everything that streamed through has left: the band holds just the
  // line, but for its last column, which the slide never reaches.
  Buffer expected(sound::kVgaBufferBytes, 0);
  for (int y = 48; y <= 64; ++y) At(expected, 319, y) = 33;
  sound::VgaDrawText(1, 48, 60, 1, 1, line, gfx::SetupFont, expected.data());
  EXPECT_EQ(textLayer, expected);
  // And the screen the same, blurred once over the whole screen.
  Buffer blurred = expected;
  sound::VgaBlur(320, 63680, blurred.data());
  for (int y = 48; y < 64; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(sound::VgaGetPixel(x, y, sound::VgaScreen()), At(blurred, x, y)) << x << "," << y;
}

}  // namespace
