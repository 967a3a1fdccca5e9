#include "issue/scramble.h"

#include <algorithm>
#include <string_view>

#include <gtest/gtest.h>

#include "scratch_dir.h"
#include "text_block.h"

namespace {

TEST(ScrambleTest, ScramblingTwiceGivesTheBytesBack) {
  const std::vector<uint8_t> original = test_support::PatternBytes(1000, 3);
  std::vector<uint8_t> bytes = original;
  issue::ScrambleBytes(bytes, 0x3A);
  EXPECT_NE(bytes, original);
  EXPECT_EQ(bytes[0], static_cast<uint8_t>(0x3A - original[0]));
  issue::ScrambleBytes(bytes, 0x3A);
  EXPECT_EQ(bytes, original);
}

// Text full of "he", whose stored pairs look like CR LF under the key 91
// below the real one, and whose lines are long: counting line ends alone
// would pick the wrong key.
constexpr std::string_view kHeavyText = "he said, hehe, the theme: he held the helm there";

std::vector<uint8_t> Stored(std::vector<uint8_t> plain, uint8_t key) {
  issue::ScrambleBytes(plain, key);
  return plain;
}

TEST(ScrambleTest, ChoosesTheBuiltInKeyUnlessOnlyAnotherFitsTheCatalogue) {
  const uint8_t other = 0x3A;
  struct Case {
    const char* what;
    std::vector<uint8_t> stored;
    uint8_t chosen;
  };
  const std::vector<Case> cases = {
      {"built-in key, text that fools a line-end count",
       Stored(test_support::CatalogueTextBlock(kHeavyText), issue::kScrambleKey), issue::kScrambleKey},
      {"another key", Stored(test_support::CatalogueTextBlock(kHeavyText), other), other},
      {"another key, one text short of a line", Stored(test_support::CatalogueTextBlock("", 1, 3), other),
       issue::kScrambleKey},
      {"built-in key, one text short of a line",
       Stored(test_support::CatalogueTextBlock("", 1, 3), issue::kScrambleKey), issue::kScrambleKey},
      {"built-in key, every text short of a line", Stored(test_support::CatalogueTextBlock("", 1), issue::kScrambleKey),
       issue::kScrambleKey},
      {"random bytes", test_support::PatternBytes(issue::kTextBlockBytes, 5), issue::kScrambleKey},
      {"empty block", {}, issue::kScrambleKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(issue::ChooseScrambleKey(c.stored), c.chosen);
  }
}

TEST(ScrambleTest, ATextFitsTheCatalogueWithEnoughCarriageReturns) {
  const issue::CatalogueEntry& entry = issue::EditorialText();
  const std::vector<uint8_t> block = test_support::CatalogueTextBlock("line");
  const std::vector<uint8_t> plain(block.begin() + entry.offset, block.begin() + entry.offset + entry.byteCount);
  EXPECT_TRUE(issue::TextFitsCatalogue(Stored(plain, 7), entry.offset, 7));
  EXPECT_FALSE(issue::TextFitsCatalogue(Stored(plain, 7), entry.offset, 8));
  std::vector<uint8_t> shortOfOne = plain;
  *std::find(shortOfOne.begin(), shortOfOne.end(), 13) = ' ';
  EXPECT_FALSE(issue::TextFitsCatalogue(Stored(shortOfOne, 7), entry.offset, 7));
  // Bytes that are no article of the catalogue say nothing about the key.
  EXPECT_TRUE(issue::TextFitsCatalogue(Stored(shortOfOne, 7), entry.offset + 1, 7));
  const std::vector<uint8_t> storedShort = Stored(shortOfOne, 7);
  EXPECT_TRUE(issue::TextFitsCatalogue(std::span(storedShort).first(10), entry.offset, 7));
}

}  // namespace
