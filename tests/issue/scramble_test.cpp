#include "issue/scramble.h"

#include <algorithm>
#include <string_view>

#include <gtest/gtest.h>

#include "data_file_image.h"
#include "issue/data_file.h"
#include "platform/dos_files.h"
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

// The built-in key unless another gives more articles their lines; among
// those that give the most, the key of the most CR LF pairs.
TEST(ScrambleTest, ChoosesTheKeyThatGivesTheMostArticlesTheirLinesAndTheMostLineEndsOnATie) {
  const uint8_t other = 0x3A;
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
      // Its lines are cut from the pattern, and some end in an "h": under
      // the key 91 below those articles lack their lines.
      {"another key, more \"he\" than line ends", Stored(test_support::CatalogueTextBlock(kHeavyText), other), other},
      {"another key whose \"e\" reads as a carriage return under the built-in one",
       Stored(test_support::CatalogueTextBlock(kProse), eAsReturn), eAsReturn},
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

// An issue file as another tool might write it: the seven entries the
// reader needs (a few bytes each) and every article of the catalogue as a
// header line and lineCount lines cut from `prose`, the rest of each slot
// blank. Article `lineFeedsOnly` (in the catalogue's order) ends its lines
// with LF alone.
struct MadeElsewhere {
  std::vector<uint8_t> file;
  std::vector<std::vector<uint8_t>> articles;  // plain, in the catalogue's order
};

MadeElsewhere WriteIssueElsewhere(std::string_view prose, uint8_t key, int lineFeedsOnly = -1) {
  MadeElsewhere made;
  std::vector<test_support::ImageEntry> entries;
  for (const issue::RequiredEntry& required : issue::kRequiredEntries)
    entries.push_back({test_support::NameField(std::string(required.name)), {1, 2, 3}});
  std::vector<uint8_t> block(issue::kTextBlockBytes, ' ');
  int number = 0;
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    const issue::CatalogueEntry& entry = *slot.entry;
    if (entry.kind != issue::EntryKind::Text) continue;
    const std::string lineEnd = number == lineFeedsOnly ? "\n" : "\r\n";
    const size_t width = std::min<size_t>(60, entry.byteCount / (entry.lineCount + 1) - 2);
    std::string text = "ZELTO#3 " + std::to_string(number++) + lineEnd;
    for (size_t line = 0, at = 0; line < entry.lineCount; ++line, at += width) {
      for (size_t n = 0; n < width; ++n) text += prose[(at + n) % prose.size()];
      text += lineEnd;
    }
    text.resize(entry.byteCount, ' ');
    std::copy(text.begin(), text.end(), block.begin() + entry.offset);
    made.articles.emplace_back(text.begin(), text.end());
  }
  issue::ScrambleBytes(block, key);
  made.file = test_support::DataFileImage(entries, block);
  return made;
}

class MadeElsewhereTest : public test_support::ScratchDir {};

// Prose with more "he" pairs than line ends, as English has: under the key
// 91 below the real one its "he" reads as CR LF, but not every "h" comes
// before an "e".
constexpr std::string_view kEnglish =
    "the heat of the theme, which he held there, then he went home; she helped them. ";

// The reader on issue files that mkissue did not write: the key it opens
// them with, and how many articles then read exactly as written. One
// article without its carriage returns does not cost the others theirs.
TEST_F(MadeElsewhereTest, ReadsEveryWellFormedArticleOfAnIssueMadeByAnotherTool) {
  const auto eAsReturn = static_cast<uint8_t>(issue::kScrambleKey + 'e' - 13);
  const auto lfAsReturn = static_cast<uint8_t>(issue::kScrambleKey - 3);
  struct Case {
    const char* what;
    std::string_view prose;
    uint8_t key;
    int lineFeedsOnly;
    uint8_t readWith;
  };
  const Case cases[] = {
      {"the built-in key", kEnglish, issue::kScrambleKey, -1, issue::kScrambleKey},
      {"the built-in key, one article with LF line ends", kEnglish, issue::kScrambleKey, 3, issue::kScrambleKey},
      {"the built-in key, the first article with LF line ends", kEnglish, issue::kScrambleKey, 0, issue::kScrambleKey},
      {"another key", kEnglish, 0x3A, -1, 0x3A},
      {"another key, one article with LF line ends", kEnglish, 0x3A, 3, 0x3A},
      {"the key whose \"he\" reads as CR LF under the built-in one", kEnglish,
       static_cast<uint8_t>(issue::kScrambleKey + 91), 3, static_cast<uint8_t>(issue::kScrambleKey + 91)},
      {"a key whose \"e\" reads as a carriage return under the built-in one", kEnglish, eAsReturn, -1, eAsReturn},
      {"a key whose line feed reads as a carriage return under the built-in one", kEnglish, lfAsReturn, -1, lfAsReturn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MadeElsewhere made = WriteIssueElsewhere(c.prose, c.key, c.lineFeedsOnly);
    test_support::WriteFile(std::string(issue::kDataFileName), made.file);
    issue::OpenIssueDataFile();
    EXPECT_EQ(issue::dataFile.scrambleKey, c.readWith);
    size_t readRight = 0;
    size_t number = 0;
    for (const issue::TextSlot& slot : issue::TextSlots()) {
      const issue::CatalogueEntry& entry = *slot.entry;
      if (entry.kind != issue::EntryKind::Text) continue;
      std::vector<uint8_t> text(entry.byteCount);
      issue::ReadText(issue::dataFile, text, entry.offset, entry.byteCount);
      readRight += text == made.articles[number++];
    }
    platform::files::Close(issue::dataFile.handle);
    // Read with the key it was written with, every article is the bytes
    // written, the one with LF line ends too (the viewer shows it as one
    // long line); read with another, none is.
    EXPECT_EQ(readRight, c.readWith == c.key ? made.articles.size() : 0);
  }
}

}  // namespace
