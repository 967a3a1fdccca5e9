// The GIF writer: fixed layout, and giflib reads back exactly what was
// written, including interlaced images and images that fill the 4096-entry
// code table many times over.
#include <gtest/gtest.h>

#include <string>

#include "gif_encoder.h"
#include "giflib_reader.h"
#include "noise.h"

namespace {

art::IndexedImage MakeImage(int width, int height, uint8_t (*pixel)(int x, int y)) {
  art::IndexedImage image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < 256; ++i) image.palette[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.pixels.push_back(pixel(x, y));
  return image;
}

int Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

struct RoundTripCase {
  std::string name;
  int width, height;
  bool interlaced;
  uint8_t (*pixel)(int x, int y);
};

class GifRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(GifRoundTrip, GiflibReadsBackEveryPixelAndTheFixedLayoutHolds) {
  const RoundTripCase& c = GetParam();
  art::IndexedImage image = MakeImage(c.width, c.height, c.pixel);
  std::vector<uint8_t> gif = art::EncodeGif(image, c.interlaced);

  EXPECT_EQ(art_test::FixedLayoutProblem(gif, c.width, c.height, c.interlaced), "");
  EXPECT_EQ(Le16(gif, 6), c.width);
  EXPECT_EQ(Le16(gif, 8), c.height);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(gif[13 + 3 * i], image.palette[size_t(i)].r);
    EXPECT_EQ(gif[15 + 3 * i], image.palette[size_t(i)].b);
  }

  art_test::DecodedGif decoded = art_test::DecodeWithGiflib(gif);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  EXPECT_EQ(decoded.imageCount, 1);
  EXPECT_EQ(decoded.interlaced, c.interlaced);
  ASSERT_EQ(decoded.width, c.width);
  ASSERT_EQ(decoded.height, c.height);
  ASSERT_EQ(decoded.pixels, image.pixels);
}

uint8_t Noise(int x, int y) { return uint8_t(art::Hash2(x, y, 77) & 0xFF); }
uint8_t Ramp(int x, int y) { return uint8_t((x / 3 + y / 5) & 0xFF); }
uint8_t Flat(int, int) { return 42; }
uint8_t FewColours(int x, int y) { return uint8_t((art::Hash2(x / 4, y / 4, 5) & 3) * 60); }
uint8_t Stripes(int x, int y) { return uint8_t(((x + y * 3) % 17) * 15); }

INSTANTIATE_TEST_SUITE_P(
    Images, GifRoundTrip,
    ::testing::Values(
        // Random pixels refill the table every ~3800 codes.
        RoundTripCase{"noise_fills_table", 640, 480, false, Noise},
        RoundTripCase{"noise_interlaced", 640, 480, true, Noise}, RoundTripCase{"ramp", 640, 480, false, Ramp},
        // Long strings: the table fills with entries many pixels long.
        RoundTripCase{"ramp_interlaced_odd_height", 512, 383, true, Ramp}, RoundTripCase{"flat", 640, 480, false, Flat},
        RoundTripCase{"few_colours", 300, 200, false, FewColours},
        RoundTripCase{"stripes_interlaced", 97, 13, true, Stripes}, RoundTripCase{"one_pixel", 1, 1, false, Flat},
        RoundTripCase{"tiny_interlaced", 5, 3, true, Noise}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(InterlacedRowOrder, PassesComeInTheGifOrder) {
  std::vector<int> rows = art::InterlacedRowOrder(20);
  std::vector<int> expected = {0, 8, 16, 4, 12, 2, 6, 10, 14, 18, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19};
  EXPECT_EQ(rows, expected);
}

// Reads the code stream the way a GIF decoder does and counts clear codes,
// to prove that the table really fills up and is reset.
int CountClearCodes(const std::vector<uint8_t>& stream) {
  size_t bitPos = 0;
  int width = 9, nextCode = 258, clears = 0;
  bool first = true;
  auto read = [&](int bits) {
    int v = 0;
    for (int i = 0; i < bits; ++i, ++bitPos) v |= ((stream[bitPos / 8] >> (bitPos % 8)) & 1) << i;
    return v;
  };
  while (bitPos + size_t(width) <= stream.size() * 8) {
    int code = read(width);
    if (code == 257) break;
    if (code == 256) {
      ++clears;
      width = 9, nextCode = 258, first = true;
      continue;
    }
    if (!first && nextCode < 4096) ++nextCode;
    first = false;
    if (nextCode >= (1 << width) && width < 12) ++width;
  }
  return clears;
}

TEST(LzwCompress, RandomPixelsFillTheTableAndClearIt) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 100000; ++i) pixels.push_back(uint8_t(art::Hash32(uint32_t(i)) & 0xFF));
  std::vector<uint8_t> stream = art::LzwCompress(pixels, 8);
  // Each clear after the first follows a full table of 3838 new entries.
  EXPECT_GE(CountClearCodes(stream), 20);
}

}  // namespace
