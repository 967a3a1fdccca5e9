#include "issue/scramble.h"

#include <gtest/gtest.h>

#include "scratch_dir.h"

namespace {

// Plain text of `lines` lines ended by CR LF, stored under `key`.
std::vector<uint8_t> StoredLines(int lines, uint8_t key) {
  std::vector<uint8_t> block;
  for (int n = 0; n < lines; ++n) block.insert(block.end(), {'L', 'i', 'n', 'e', 13, 10});
  issue::ScrambleBytes(block, key);
  return block;
}

TEST(ScrambleTest, ScramblingTwiceGivesTheBytesBack) {
  const std::vector<uint8_t> original = test_support::PatternBytes(1000, 3);
  std::vector<uint8_t> bytes = original;
  issue::ScrambleBytes(bytes, 0x3A);
  EXPECT_NE(bytes, original);
  EXPECT_EQ(bytes[0], static_cast<uint8_t>(0x3A - original[0]));
  issue::ScrambleBytes(bytes, 0x3A);
  EXPECT_EQ(bytes, original);
}

TEST(ScrambleTest, DetectsTheKeyWithTheMostLineEnds) {
  for (const int key : {0, 1, 0x3A, int{issue::kScrambleKey}, 254, 255}) {
    SCOPED_TRACE("key " + std::to_string(key));
    EXPECT_EQ(issue::DetectScrambleKey(StoredLines(50, static_cast<uint8_t>(key))), key);
  }
  // A block that mixes keys goes by the majority.
  std::vector<uint8_t> mixed = StoredLines(30, 0x3A);
  const std::vector<uint8_t> fewer = StoredLines(29, issue::kScrambleKey);
  mixed.insert(mixed.end(), fewer.begin(), fewer.end());
  EXPECT_EQ(issue::DetectScrambleKey(mixed), 0x3A);
}

TEST(ScrambleTest, ATieKeepsTheBuiltInKey) {
  EXPECT_EQ(issue::DetectScrambleKey({}), issue::kScrambleKey);
  EXPECT_EQ(issue::DetectScrambleKey(std::vector<uint8_t>(5000, 0x42)), issue::kScrambleKey);
  for (const uint8_t other : {uint8_t{0}, uint8_t{0x3A}, uint8_t{255}}) {
    std::vector<uint8_t> tie = StoredLines(30, other);
    const std::vector<uint8_t> builtIn = StoredLines(30, issue::kScrambleKey);
    tie.insert(tie.end(), builtIn.begin(), builtIn.end());
    EXPECT_EQ(issue::DetectScrambleKey(tie), issue::kScrambleKey) << "other key " << int{other};
  }
}

}  // namespace
