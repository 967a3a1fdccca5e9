// Files that break the loader's layout: each must decode without a crash or
// a hang, draw nothing outside the picture's own rows, and leave the screen
// with what was drawn. Run under AddressSanitizer to catch stray accesses.
#include <algorithm>
#include <cstring>

#include "gfx/gif_loader.h"
#include "gif_builder.h"
#include "video_fixture.h"

namespace {

using giftest::CodeWriter;
using giftest::GifLayout;

constexpr uint8_t kUntouched = 0xAB;

class MalformedGifTest : public VideoTest {
 protected:
  static void Decode(const char* name) {
    gfx::OpenPicture(name);
    gfx::LoadPicturePalette();
    gfx::StartPictureDecode();
    gfx::DrawPicture();
    gfx::ClosePicture();
  }
  static void DecodeBytes(const std::vector<uint8_t>& file) {
    giftest::WriteFile("broken.gif", file);
    Decode("broken.gif");
  }
  // True when video memory from address on, count bytes, still holds
  // kUntouched everywhere.
  static bool Untouched(uint32_t address, uint32_t count) {
    static const std::vector<uint8_t> sentinel(platform::kBankBytes, kUntouched);
    const uint8_t* video = platform::machine.svgaMemory.data();
    for (uint32_t done = 0; done < count;) {
      const uint32_t chunk = std::min<uint32_t>(count - done, platform::kBankBytes);
      if (std::memcmp(video + address + done, sentinel.data(), chunk) != 0) return false;
      done += chunk;
    }
    return true;
  }
  static bool NothingDrawn() { return Untouched(0, platform::kSvgaMemoryBytes); }
  // Nothing outside the picture's rows (width x height at (0, 0), a row
  // wider than the screen running on into the next) was written.
  static void ExpectNothingOutside(uint32_t width, uint32_t height) {
    const uint32_t rows = std::min<uint32_t>(height, platform::kSvgaMemoryBytes / 640);
    for (uint32_t row = 0; row < rows; ++row) {
      const uint32_t end = std::min(row * 640 + width, platform::kSvgaMemoryBytes);
      const uint32_t next = std::max(end, (row + 1) * 640);
      if (row + 1 == rows) {
        ASSERT_TRUE(Untouched(end, platform::kSvgaMemoryBytes - end)) << "below row " << row;
      } else if (width < 640) {
        ASSERT_TRUE(Untouched(end, next - end)) << "right of row " << row;
      }
    }
    if (rows == 0) {
      ASSERT_TRUE(NothingDrawn());
    }
  }

  static std::vector<uint8_t> Stream(std::initializer_list<std::pair<uint16_t, int>> codes) {
    CodeWriter writer;
    for (auto [code, width] : codes) writer.Put(code, width);
    return writer.Bytes();
  }
  static std::vector<uint8_t> ValidPicture() {
    std::vector<uint8_t> pixels(24 * 10);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 / 5);
    return giftest::GiflibGif({24, 10, false, 8}, pixels);
  }
};

struct BrokenCase {
  const char* what;
  GifLayout layout;
  std::vector<uint8_t> data;  // sub-blocks as stored, terminator included
  bool drawsNothing;
};

TEST_F(MalformedGifTest, BrokenLayoutsAndStreamsStopTheDecode) {
  const auto literals = giftest::SubBlocks(Stream({{256, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {257, 9}}));
  std::vector<uint8_t> manyEmptyBlocks(3000, 0);
  const BrokenCase cases[] = {
      {"width 0", {0, 4}, literals, true},
      {"width 803, beyond the row buffer", {803, 1}, literals, true},
      {"width 65535", {65535, 1}, literals, true},
      {"height 0", {4, 0}, literals, true},
      {"minimum code size 0", {4, 1, false, 0}, literals, true},
      {"minimum code size 1", {4, 1, false, 1}, literals, true},
      {"minimum code size 12", {4, 1, false, 12}, literals, true},
      {"minimum code size 255", {4, 1, false, 255}, literals, true},
      {"data that does not start with a clear code",
       {4, 1},
       giftest::SubBlocks(Stream({{1, 9}, {2, 9}, {3, 9}, {4, 9}, {257, 9}})),
       true},
      {"an end code right after a clear code", {4, 1}, giftest::SubBlocks(Stream({{256, 9}, {257, 9}})), true},
      {"no data at all", {4, 1}, {}, true},
      {"only empty sub-blocks", {4, 1}, manyEmptyBlocks, true},
      {"a code above nextCode",
       {4, 2},
       giftest::SubBlocks(Stream({{256, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {400, 9}, {5, 9}, {257, 9}})),
       false},
      {"more pixels than width x height",
       {4, 1},
       giftest::SubBlocks(Stream({{256, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}, {258, 9}, {258, 9}, {257, 9}})),
       false},
      {"data cut off in the middle of a code", {4, 1}, {2, 0x00, 0x03}, false},
      {"a sub-block longer than the file", {4, 1}, {200, 0x00, 0x03, 0x04}, false},
      {"no end code", {4, 3}, giftest::SubBlocks(Stream({{256, 9}, {1, 9}, {2, 9}, {3, 9}, {4, 9}})), false},
      {"height 65535 with a few rows of data", {2, 65535}, literals, false},
      {"a picture wider than the screen", {700, 2}, literals, false},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    FillVideo(kUntouched);
    auto file = giftest::GifFile(c.layout, c.data);
    file.pop_back();  // no trailer: nothing may depend on what follows the data
    DecodeBytes(file);
    if (c.drawsNothing) {
      EXPECT_TRUE(NothingDrawn());
    }
    ExpectNothingOutside(c.layout.width, c.layout.height);
  }
}

TEST_F(MalformedGifTest, AMissingFileDrawsNothing) {
  FillVideo(kUntouched);
  Decode("absent.gif");
  EXPECT_TRUE(NothingDrawn());
}

TEST_F(MalformedGifTest, AFileCutShortAnywhereDrawsOnlyItsRows) {
  const auto whole = ValidPicture();
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(testing::Message() << "cut at " << length);
    FillVideo(kUntouched);
    DecodeBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
    // Without a byte of image data nothing can be drawn.
    if (length <= gfx::kGifMinimumCodeSizeOffset + 1)
      EXPECT_TRUE(NothingDrawn());
    else
      ExpectNothingOutside(24, 10);
  }
}

TEST_F(MalformedGifTest, CorruptedDataNeverReachesBeyondThePicture) {
  const auto whole = ValidPicture();
  uint32_t seed = 2024;
  auto random = [&seed] {
    seed = seed * 1664525 + 1013904223;
    return seed >> 8;
  };
  for (int round = 0; round < 600; ++round) {
    auto file = whole;
    if (round % 3 == 0) {
      // Random data with a random minimum code size.
      file.resize(gfx::kGifMinimumCodeSizeOffset);
      file.push_back(static_cast<uint8_t>(2 + random() % 10));
      for (int i = 0; i < 400; ++i) file.push_back(static_cast<uint8_t>(random()));
    } else {
      for (int flips = 1 + random() % 4; flips > 0; --flips) {
        const size_t at = gfx::kGifMinimumCodeSizeOffset + 1 + random() % (file.size() - 792);
        file[at] ^= static_cast<uint8_t>(1 << (random() % 8));
      }
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    FillVideo(kUntouched);
    DecodeBytes(file);
    ExpectNothingOutside(24, 10);
  }
}

TEST_F(MalformedGifTest, TheTableOfAnEarlierPictureIsNotReachable) {
  // A full table first, then a picture whose codes point into that old table.
  std::vector<uint8_t> big(640 * 60);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>((i * 13) ^ (i >> 7));
  DecodeBytes(giftest::GiflibGif({640, 60, false, 8}, big));
  FillVideo(kUntouched);
  DecodeBytes(giftest::GifFile({8, 1}, giftest::SubBlocks(Stream({{256, 9}, {1, 9}, {2, 9}, {3000, 9}, {257, 9}}))));
  EXPECT_EQ(ScreenPixel(0, 0), kUntouched);  // the row never filled
  ExpectNothingOutside(8, 1);
}

}  // namespace
