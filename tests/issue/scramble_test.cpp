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
// below the real one, with lines long enough that they outnumber the line
// ends; and plain prose, where the line ends are the most frequent such
// pair.
constexpr std::string_view kHeavyText = "he said, hehe, the theme: he held the helm there";
constexpr std::string_view kProse = "a quiet word of text, with no such pair in it";

std::vector<uint8_t> Stored(std::vector<uint8_t> plain, uint8_t key) {
  issue::ScrambleBytes(plain, key);
  return plain;
}

// The built-in key whenever every article has its lines under it; the key
// of the most CR LF pairs otherwise.
TEST(ScrambleTest, ChoosesTheBuiltInKeyWhileEveryTextHasItsLinesElseTheMostLineEnds) {
  const uint8_t other = 0x3A;
  const auto heOfOther = static_cast<uint8_t>(other - 91);
  // Text scrambled with this key shows its "e" as a carriage return under
  // the built-in key: there the articles all look whole.
  const auto eAsReturn = static_cast<uint8_t>(issue::kScrambleKey + 'e' - 13);
  struct Case {
    const char* what;
    std::vector<uint8_t> stored;
    uint8_t chosen;
  };
  const std::vector<Case> cases = {
      {"built-in key, text with more \"he\" than line ends",
       Stored(test_support::CatalogueTextBlock(kHeavyText), issue::kScrambleKey), issue::kScrambleKey},
      {"another key", Stored(test_support::CatalogueTextBlock(kProse), other), other},
      {"another key, one text short of a line", Stored(test_support::CatalogueTextBlock(kProse, 1, 3), other), other},
      {"another key, more \"he\" than line ends", Stored(test_support::CatalogueTextBlock(kHeavyText), other),
       heOfOther},
      {"another key whose \"e\" reads as a carriage return under the built-in one",
       Stored(test_support::CatalogueTextBlock(kProse), eAsReturn), issue::kScrambleKey},
      {"built-in key, one text short of a line",
       Stored(test_support::CatalogueTextBlock(kProse, 1, 3), issue::kScrambleKey), issue::kScrambleKey},
      {"no line ends under any key", std::vector<uint8_t>(issue::kTextBlockBytes, 'x'), issue::kScrambleKey},
      {"empty block", {}, issue::kScrambleKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(issue::ChooseScrambleKey(c.stored), c.chosen);
  }
}

}  // namespace
