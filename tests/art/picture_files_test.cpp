// The five pictures the build writes for the issue: the fixed GIF layout,
// the sizes the reader expects, and pictures that are pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "giflib_reader.h"

namespace {

struct PictureCase {
  std::string file;
  int width, height;
  bool interlaced;
  bool handPixelled = false;  // drawn from hand-set ramps, not rendered
};

const PictureCase kPictures[] = {
    {"zltlogo.gif", 640, 480, false},      {"face.gif", 640, 480, false},  {"deepsp.gif", 640, 480, false},
    {"twintow.gif", 640, 480, true, true}, {"image.gif", 512, 384, false},
};

std::string ContentPath(const std::string& file) { return std::string(ZELTO_ART_CONTENT_DIR) + "/" + file; }

class PictureFile : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureFile, HasTheFixedLayoutAndDecodesToItsSize) {
  const PictureCase& c = GetParam();
  std::vector<uint8_t> bytes = art_test::ReadFileBytes(ContentPath(c.file));
  EXPECT_EQ(art_test::FixedLayoutProblem(bytes, c.width, c.height, c.interlaced), "") << c.file;

  art_test::DecodedGif gif = art_test::DecodeWithGiflib(bytes);
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_EQ(gif.imageCount, 1);
  EXPECT_EQ(gif.width, c.width);
  EXPECT_EQ(gif.height, c.height);
  EXPECT_EQ(gif.interlaced, c.interlaced);
}

TEST_P(PictureFile, UsesItsPaletteForARealPicture) {
  const PictureCase& c = GetParam();
  art_test::DecodedGif gif = art_test::DecodeWithGiflib(art_test::ReadFileBytes(ContentPath(c.file)));
  ASSERT_TRUE(gif.ok) << gif.error;
  std::map<uint8_t, size_t> uses;
  for (uint8_t p : gif.pixels) ++uses[p];
  // A rendered picture uses most of its palette; a pixelled one keeps to
  // its ramps, every colour placed on purpose, and none is dithered away.
  const size_t fewest = c.handPixelled ? 48 : 120;
  EXPECT_GE(uses.size(), fewest) << c.file;
  if (c.handPixelled) {
    EXPECT_LE(uses.size(), 128u) << "a pixelled picture keeps to its hand-set ramps";
  }
  size_t largest = 0;
  for (auto& [index, count] : uses) largest = std::max(largest, count);
  EXPECT_LT(largest, gif.pixels.size() / 2) << "no colour covers half the picture";
  // The DAC keeps six bits: entries must differ in those bits to count.
  std::map<std::array<int, 3>, int> distinct;
  for (auto& [index, count] : uses) {
    auto c8 = gif.palette[index];
    ++distinct[{c8[0] >> 2, c8[1] >> 2, c8[2] >> 2}];
  }
  EXPECT_GE(distinct.size(), c.handPixelled ? fewest : 100u);
}

INSTANTIATE_TEST_SUITE_P(Issue, PictureFile, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                           std::string name = info.param.file.substr(0, info.param.file.find('.'));
                           return name;
                         });

TEST(PictureFiles, GalleryPicturesHaveTheirOwnPalettes) {
  std::vector<std::array<std::array<uint8_t, 3>, 256>> palettes;
  for (const PictureCase& c : kPictures) {
    art_test::DecodedGif gif = art_test::DecodeWithGiflib(art_test::ReadFileBytes(ContentPath(c.file)));
    ASSERT_TRUE(gif.ok) << c.file;
    palettes.push_back(gif.palette);
  }
  for (size_t a = 0; a < palettes.size(); ++a)
    for (size_t b = a + 1; b < palettes.size(); ++b)
      EXPECT_NE(palettes[a], palettes[b]) << kPictures[a].file << " and " << kPictures[b].file;
}

TEST(PictureFiles, SmallerPictureStandsOnBlack) {
  // The screen is cleared to colour 0 before a picture is drawn, so the
  // area a smaller picture leaves free shows its palette entry 0.
  art_test::DecodedGif gif = art_test::DecodeWithGiflib(art_test::ReadFileBytes(ContentPath("image.gif")));
  ASSERT_TRUE(gif.ok) << gif.error;
  EXPECT_LT(gif.width, 640);
  EXPECT_LT(gif.height, 480);
  EXPECT_EQ(gif.palette[0], (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST(PictureFiles, LeaveRoomForTheMusicInTheDataFile) {
  // Embedded files must end before the text block at 1168334; the two
  // modules need a good part of that.
  size_t total = 0;
  for (const PictureCase& c : kPictures) total += art_test::ReadFileBytes(ContentPath(c.file)).size();
  EXPECT_LE(total, 760000u);
}

}  // namespace
