#include "gfx/gif_loader.h"

#include <numeric>
#include <utility>

#include "gif_builder.h"
#include "video_fixture.h"

namespace {

using giftest::GifLayout;

class GifLoaderTest : public VideoTest {
 protected:
  static void Show(const std::vector<uint8_t>& file, uint16_t x = 0, uint16_t y = 0) {
    giftest::WriteFile("picture.gif", file);
    gfx::OpenPicture("picture.gif");
    gfx::LoadPicturePalette();
    gfx::StartPictureDecode();
    if (x == 0 && y == 0)
      gfx::DrawPicture();
    else
      gfx::DrawPictureAt(x, y);
    gfx::ClosePicture();
  }

  // Pixels with long runs and noise, so that strings of every length occur.
  static std::vector<uint8_t> TestPattern(int width, int height, int colours = 256) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        seed = seed * 1103515245 + 12345;
        const bool noisy = ((x / 37 + y / 23) & 3) == 0;
        const int value = noisy ? int(seed >> 16) : (x / 11 + y / 7);
        pixels[size_t(y) * width + x] = static_cast<uint8_t>(value % colours);
      }
    return pixels;
  }

  static void ExpectRect(uint16_t x0, uint16_t y0, int width, int height, const std::vector<uint8_t>& pixels) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(ScreenPixel(x0 + x, y0 + y), pixels[size_t(y) * width + x]) << "at " << x << "," << y;
  }
};

struct PictureCase {
  uint16_t width, height;
  bool interlaced;
  uint8_t minimumCodeSize;
  uint16_t x, y;
};

TEST_F(GifLoaderTest, PicturesCompressedByGiflibDecodeToTheirPixels) {
  const PictureCase cases[] = {
      {640, 480, false, 8, 0, 0},  // the size of every menu picture; long strings, full tables
      {640, 480, true, 8, 0, 0},   {101, 57, true, 8, 300, 200},  // a gallery picture placed on the screen
      {13, 7, false, 2, 5, 5},                                    // four colours: 3-bit codes at the start
      {333, 90, false, 5, 0, 380},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.interlaced ? " interlaced" : ""));
    FillVideo(0);
    GifLayout layout{c.width, c.height, c.interlaced, c.minimumCodeSize};
    const auto pixels = TestPattern(c.width, c.height, 1 << c.minimumCodeSize);
    Show(giftest::GiflibGif(layout, pixels), c.x, c.y);
    ExpectRect(c.x, c.y, c.width, c.height, pixels);
  }
}

// One code of a hand-made stream, with the width it is written in.
using Codes = std::vector<std::pair<uint16_t, int>>;

struct CodeCase {
  const char* what;
  uint8_t minimumCodeSize;
  Codes codes;
  std::vector<uint8_t> pixels;
};

std::vector<uint8_t> ByteRamp(int count) {
  std::vector<uint8_t> ramp(count);
  std::iota(ramp.begin(), ramp.end(), 0);
  return ramp;
}

TEST_F(GifLoaderTest, CodeStreamsDecodeAsTheTableRulesSay) {
  Codes widening = {{256, 9}};
  for (uint16_t i = 0; i < 255; ++i) widening.push_back({i, 9});
  widening.push_back({255, 10});  // the 255th code made entry 511: nextCode reached 512
  widening.push_back({257, 10});
  // More clear codes inside a row than the code bytes gathered at a time.
  Codes clears = {{256, 9}, {1, 9}};
  for (uint32_t i = 0; i < gfx::kGifCodeBytes; ++i) clears.push_back({256, 9});
  clears.insert(clears.end(), {{2, 9}, {3, 9}, {258, 9}, {257, 9}});

  const CodeCase cases[] = {
      {"codes widen from 9 to 10 bits when nextCode reaches 512", 8, widening, ByteRamp(256)},
      {"with minimum size 2 the codes widen to 4 bits at entry 8",
       2,
       {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {6, 4}, {5, 4}},
       {1, 2, 3, 0, 1, 2}},
      {"two clear codes in a row are one reset",
       8,
       {{256, 9}, {256, 9}, {5, 9}, {6, 9}, {258, 9}, {257, 9}},
       {5, 6, 5, 6}},
      {"a code after a clear code that is not below nextCode is colour 0",
       8,
       {{256, 9}, {300, 9}, {7, 9}, {256, 9}, {258, 9}, {9, 9}, {257, 9}},
       {0, 7, 0, 9}},
      {"the entry about to be made is the previous string and its first pixel",
       8,
       {{256, 9}, {1, 9}, {258, 9}, {259, 9}, {257, 9}},
       {1, 1, 1, 1, 1, 1}},
      {"a row is kept across clear codes that take more than one gathering of code bytes", 8, clears, {1, 2, 3, 2, 3}},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    FillVideo(99);
    giftest::CodeWriter writer;
    for (auto [code, width] : c.codes) writer.Put(code, width);
    GifLayout layout{static_cast<uint16_t>(c.pixels.size()), 1, false, c.minimumCodeSize};
    Show(giftest::GifFile(layout, giftest::SubBlocks(writer.Bytes())));
    ExpectRect(0, 0, int(c.pixels.size()), 1, c.pixels);
    EXPECT_EQ(ScreenPixel(int(c.pixels.size()), 0), 99);
  }
}

TEST_F(GifLoaderTest, AFullTableKeepsTwelveBitCodesAndStoresNothingUntilAClearCode) {
  giftest::CodeWriter writer;
  std::vector<uint8_t> expected;
  auto literal = [&](uint16_t pixel, int width) {
    writer.Put(pixel, width);
    expected.push_back(static_cast<uint8_t>(pixel));
  };
  writer.Put(256, 9);
  // 3839 literals fill the table: literal k makes entry 256 + k, so the
  // widths step up after literals 255, 767 and 1791 (entries 511, 1023, 2047).
  constexpr int kFillingLiterals = 3839;
  for (int k = 1; k <= kFillingLiterals; ++k) {
    const int width = k <= 255 ? 9 : k <= 767 ? 10 : k <= 1791 ? 11 : 12;
    literal(static_cast<uint16_t>(k * 7 % 256), width);
  }
  const uint8_t lastTwo[2] = {expected[kFillingLiterals - 2], expected[kFillingLiterals - 1]};
  // Entry 4095 is the second-last literal followed by the last one.
  writer.Put(4095, 12);
  expected.insert(expected.end(), lastTwo, lastTwo + 2);
  // With the table full these store nothing: entry 4095 keeps its string.
  for (uint16_t pixel : {11, 12, 13}) literal(pixel, 12);
  writer.Put(4095, 12);
  expected.insert(expected.end(), lastTwo, lastTwo + 2);
  // The deferred clear code starts again at 9 bits.
  writer.Put(256, 12);
  literal(40, 9);
  literal(41, 9);
  writer.Put(258, 9);
  expected.insert(expected.end(), {40, 41});
  // Pad to whole rows; the codes widen again when pad j makes entry 511.
  int pads = 0;
  while (expected.size() % 640) {
    ++pads;
    literal(static_cast<uint16_t>(expected.size() % 256), pads <= 252 ? 9 : 10);
  }
  writer.Put(257, pads >= 252 ? 10 : 9);

  FillVideo(99);
  GifLayout layout{640, static_cast<uint16_t>(expected.size() / 640), false, 8};
  Show(giftest::GifFile(layout, giftest::SubBlocks(writer.Bytes())));
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(VideoByte(uint32_t(i)), expected[i]) << "pixel " << i;
}

// Entries made early and used again after more pixels than the decoder's
// history keeps: their strings come from the table, and the strings around
// the place where the history moved come out whole. The picture is taller
// than the screen and interlaced, so that its last passes, decoded after
// the history moved, land on rows the screen shows.
TEST_F(GifLoaderTest, EntriesOlderThanTheHistoryDecodeFromTheTable) {
  giftest::CodeWriter writer;
  std::vector<uint8_t> expected;
  writer.Put(256, 9);
  constexpr int kFillingLiterals = 3839;  // entries 257..4095, as above
  for (int k = 1; k <= kFillingLiterals; ++k) {
    const int width = k <= 255 ? 9 : k <= 767 ? 10 : k <= 1791 ? 11 : 12;
    writer.Put(static_cast<uint16_t>(k * 5 % 256), width);
    expected.push_back(static_cast<uint8_t>(k * 5 % 256));
  }
  auto entry = [&](uint16_t code) {
    // Entry 257 + k is literal k followed by literal k + 1 (k from 1).
    const int k = code - 257;
    writer.Put(code, 12);
    expected.push_back(static_cast<uint8_t>(k * 5 % 256));
    expected.push_back(static_cast<uint8_t>((k + 1) * 5 % 256));
  };
  while (expected.size() < gfx::kGifHistoryBytes + 2000) entry(static_cast<uint16_t>(258 + expected.size() % 3000));
  const size_t oldEntryAt = expected.size();
  entry(258);  // written at the very start, long gone from the history
  constexpr uint16_t kHeight = 600;
  while (expected.size() < size_t{kHeight} * 640) {
    writer.Put(expected.size() % 256, 12);
    expected.push_back(static_cast<uint8_t>(expected.size() % 256));
  }
  writer.Put(257, 12);

  FillVideo(99);
  GifLayout layout{640, kHeight, true, 8};
  Show(giftest::GifFile(layout, giftest::SubBlocks(writer.Bytes())));
  const std::vector<int> rowOrder = giftest::InterlacedRowOrder(kHeight);
  int rowsSeen = 0;
  for (int fileRow = 0; fileRow < kHeight; ++fileRow) {
    const int y = rowOrder[size_t(fileRow)];
    if (y >= 480) continue;
    ++rowsSeen;
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(ScreenPixel(x, y), expected[size_t(fileRow) * 640 + x]) << "file row " << fileRow << ", x " << x;
  }
  EXPECT_EQ(rowsSeen, 480);
  // The last use of entry 258 lies on a row the screen shows.
  EXPECT_LT(rowOrder[oldEntryAt / 640], 480);

  // A picture of giflib's, longer than the history: the entries made after
  // the history moved point into its new place.
  FillVideo(0);
  const auto pixels = TestPattern(640, kHeight);
  Show(giftest::GiflibGif(layout, pixels));
  ExpectRect(0, 0, 640, 480, pixels);
}

struct InterlaceCase {
  uint16_t height;
  std::vector<int> rowOrder;  // the screen row of each file row
};

TEST_F(GifLoaderTest, InterlacedRowsComeInTheirPassOrder) {
  std::vector<int> tall;
  for (int start : {0, 4, 2, 1})
    for (int row = start; row < 480; row += (start == 0 || start == 4) ? 8 : start == 2 ? 4 : 2) tall.push_back(row);
  ASSERT_EQ(tall.size(), 480u);
  ASSERT_EQ(tall[60], 4);
  ASSERT_EQ(tall[120], 2);
  ASSERT_EQ(tall[240], 1);

  const InterlaceCase cases[] = {
      {480, tall},          {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}},
      {5, {0, 4, 2, 1, 3}}, {3, {0, 2, 1}},  // no row 4: pass 1 is skipped
      {2, {0, 1}},          {1, {0}},
  };
  for (const InterlaceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height);
    FillVideo(99);
    constexpr uint16_t kWidth = 3;
    std::vector<uint8_t> fileOrder;
    for (int k = 0; k < c.height; ++k) fileOrder.insert(fileOrder.end(), {uint8_t(k), uint8_t(k >> 8), 7});
    Show(giftest::LiteralGif({kWidth, c.height, true, 8}, fileOrder));
    for (int k = 0; k < c.height; ++k) {
      const int y = c.rowOrder[k];
      ASSERT_EQ(ScreenPixel(0, y) | ScreenPixel(1, y) << 8, k) << "screen row " << y;
      ASSERT_EQ(ScreenPixel(2, y), 7);
    }
    EXPECT_EQ(ScreenPixel(0, c.height), 99);
  }
}

TEST_F(GifLoaderTest, APictureAfterAnInterlacedOneIsDrawnTopToBottom) {
  const auto interlacedPixels = TestPattern(20, 30);
  Show(giftest::GiflibGif({20, 30, true, 8}, interlacedPixels));
  const auto plainPixels = TestPattern(20, 30, 16);
  Show(giftest::LiteralGif({20, 30, false, 8}, plainPixels));
  ExpectRect(0, 0, 20, 30, plainPixels);
}

struct BankEdgeCase {
  uint16_t x, y, width;
};

TEST_F(GifLoaderTest, RowsAtABankBoundaryAreDrawnInFull) {
  const BankEdgeCase cases[] = {
      {0, 100, 640},   // row 2 (screen row 102) crosses from bank 0 into bank 1
      {0, 101, 256},   // row 1 ends on bank 0's last byte
      {250, 101, 10},  // row 1 runs from bank 0 into bank 1
  };
  for (const BankEdgeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide at " << c.x << "," << c.y);
    FillVideo(99);
    const auto pixels = TestPattern(c.width, 4);
    Show(giftest::LiteralGif({c.width, 4, false, 8}, pixels), c.x, c.y);
    ExpectRect(c.x, c.y, c.width, 4, pixels);
  }
}

TEST_F(GifLoaderTest, PartsBeyondTheScreenAreDroppedNotWrapped) {
  struct Case {
    uint16_t x, y, width, height;
    int shownWidth, shownHeight;  // what lands on the screen at (x, y)
  };
  const Case cases[] = {
      {65000, 0, 600, 1, 0, 0},  // x + width wraps past 65535
      {0, 65535, 16, 2, 0, 0},   // y + 1 wraps to row 0
      {600, 10, 100, 3, 40, 3},  // the right 60 columns are off the screen
      {10, 478, 20, 5, 20, 2},   // the lower 3 rows are off the screen
      {0, 480, 8, 8, 0, 0},      // wholly below the screen
      {640, 0, 8, 8, 0, 0},      // wholly right of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
    FillVideo(99);
    const auto pixels = TestPattern(c.width, c.height);
    Show(giftest::LiteralGif({c.width, c.height, false, 8}, pixels), c.x, c.y);
    size_t drawn = 0;
    for (uint32_t address = 0; address < platform::kSvgaMemoryBytes; ++address) drawn += VideoByte(address) != 99;
    size_t expected = 0;
    for (int y = 0; y < c.shownHeight; ++y)
      for (int x = 0; x < c.shownWidth; ++x) {
        ASSERT_EQ(ScreenPixel(c.x + x, c.y + y), pixels[size_t(y) * c.width + x]) << "at " << x << "," << y;
        expected += pixels[size_t(y) * c.width + x] != 99;
      }
    EXPECT_EQ(drawn, expected);
  }
}

TEST_F(GifLoaderTest, ColourTableBytesLoseTheirTwoLowBitsInTheDac) {
  GifLayout layout{2, 1, false, 8};
  const uint8_t bytes[] = {255, 3, 128, 4, 252, 0, 7, 64, 191};
  std::copy(std::begin(bytes), std::end(bytes), layout.colours.begin());
  layout.colours[765] = 200;
  giftest::WriteFile("picture.gif", giftest::LiteralGif(layout, {1, 2}));
  gfx::OpenPicture("picture.gif");
  gfx::LoadPicturePalette();
  const uint8_t expected[] = {63, 0, 32, 1, 63, 0, 1, 16, 47};
  for (int i = 0; i < 3; ++i) {
    uint8_t rgb[3];
    platform::ReadDac(static_cast<uint8_t>(i), rgb[0], rgb[1], rgb[2]);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(rgb[c], expected[3 * i + c]) << "entry " << i << " component " << c;
  }
  uint8_t r, g, b;
  platform::ReadDac(255, r, g, b);
  EXPECT_EQ(r, 50);
  // The file is left at the minimum code size, so the decode starts right.
  gfx::StartPictureDecode();
  EXPECT_EQ(gfx::CurrentPicture().clearCode, 256);
  gfx::DrawPicture();
  gfx::ClosePicture();
  EXPECT_EQ(ScreenPixel(0, 0), 1);
  EXPECT_EQ(ScreenPixel(1, 0), 2);
}

}  // namespace
