// Line slots, the colour-code rules on screen and in files, and the saved
// article file.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gfx/fonts.h"
#include "reader/article_file.h"
#include "reader/article_text.h"
#include "scratch_dir.h"
#include "state/program_state.h"
#include "widget_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// LineBuffer allocated at its exact size, so a write past its end is caught.
class LineBufferTest : public ::testing::Test {
 protected:
  void SetUp() override { state::LineBuffer = new uint8_t[state::kLineBufferBytes]; }
  void TearDown() override {
    delete[] state::LineBuffer;
    state::LineBuffer = nullptr;
  }
  // Splits a copy of text held in a block of exactly its size, so a read
  // past its end is caught too.
  static void Split(std::string_view text, int16_t lineCount) {
    const Bytes bytes = ToBytes(text);
    reader::SplitLines(bytes, lineCount);
  }
  static std::vector<std::string> Slots(uint16_t count) {
    std::vector<std::string> slots;
    for (uint16_t n = 0; n < count; ++n) slots.emplace_back(reader::LineSlotText(n));
    return slots;
  }
};

struct SplitCase {
  const char* what;
  std::string text;
  int16_t lineCount;
  std::vector<std::string> slots;  // slots 0.. as expected; every later slot empty
};

const std::string k130(130, 'x');

const std::vector<SplitCase> kSplitCases = {
    {"CR LF and a lone CR end lines; a lone LF is skipped",
     "head\r\none\rtw\no\r\nthree\r\n",
     3,
     {"head", "one", "two", "three"}},
    {"a line of 130 characters keeps 100; the next starts after its CR",
     "h\r\n" + k130 + "\r\nnext\r\n",
     2,
     {"h", std::string(100, 'x'), "next"}},
    {"tabs, control characters and colour codes stay", "h\r\n\t\x01@2x\x1a\r\n", 1, {"h", "\t\x01@2x\x1a"}},
    {"line count 0 fills slot 0 only", "head\r\none\r\n", 0, {"head", ""}},
    {"a negative line count leaves every slot empty", "head\r\none\r\n", -1, {"", ""}},
    {"the scan stops after lineCount + 1 CRs", "h\r\na\r\nb\r\nc\r\n", 1, {"h", "a", ""}},
    {"fewer CRs than lines: the scan ends with the bytes", "h\r\na\r\nunended", 5, {"h", "a", "unended", "", "", ""}},
    {"an empty text", "", 3, {"", "", "", ""}},
};

TEST_F(LineBufferTest, SplitLinesCutsTheTextIntoSlots) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.what);
    std::memset(state::LineBuffer, 0xAA, state::kLineBufferBytes);
    Split(c.text, c.lineCount);
    EXPECT_EQ(Slots(static_cast<uint16_t>(c.slots.size())), c.slots);
    for (uint16_t n = static_cast<uint16_t>(c.slots.size()); n <= reader::kLastLineSlot; ++n)
      ASSERT_EQ(reader::LineSlotText(n), "") << "slot " << n;
    // Bytes past a slot's length are zero, the unused tail of the buffer too.
    for (size_t i = 0; i < state::kLineBufferBytes; ++i) {
      const size_t slot = i / reader::kLineSlotBytes, at = i % reader::kLineSlotBytes;
      if (slot > reader::kLastLineSlot || at > state::LineBuffer[slot * reader::kLineSlotBytes]) {
        ASSERT_EQ(state::LineBuffer[i], 0) << "byte " << i;
      }
    }
  }
}

TEST_F(LineBufferTest, ALineCountPastTheLastSlotFillsOnlyUpToIt) {
  std::string text;
  for (int n = 0; n <= 600; ++n) text += "line " + std::to_string(n) + "\r\n";
  Split(text, 600);
  EXPECT_EQ(reader::LineSlotText(reader::kLastLineSlot), "line 494");
  EXPECT_EQ(reader::LineSlotText(1), "line 1");
}

struct CodeCase {
  const char* line;
  const char* saved;  // the file rules
  const char* shown;  // the characters the screen draws
};

const CodeCase kCodeCases[] = {
    {"ab@2cd", "abcd", "abcd"},
    {"@9", "", "@9"},
    {"x@", "x@", "x@"},
    {"x@2", "x", "x"},
    {"x@9", "x", "x@9"},
    {"@1@2z", "@2z", "@2z"},
    {"@0 @a @@", "@0 @a @@", "@0 @a @@"},
    {"line ends in@5", "line ends in", "line ends in"},
    {"\tkeep\x01", "\tkeep\x01", "\tkeep\x01"},
};

TEST(ColourCodes, TheFileRulesDropCodesOneToNine) {
  for (const CodeCase& c : kCodeCases) EXPECT_EQ(reader::FileLine(c.line), c.saved) << c.line;
}

// The screen draws the shown characters one cell each, in the colour of the
// last code before them; compared with each character drawn alone.
class CodedTextOnScreen : public WidgetTest {};

TEST_F(CodedTextOnScreen, CodesOneToEightSwitchTheColourAndTakeNoRoom) {
  struct Cell {
    char character;
    uint8_t colour;
  };
  struct ScreenCase {
    const char* line;
    std::vector<Cell> cells;
  };
  const ScreenCase cases[] = {
      {"ab@2cd", {{'a', 254}, {'b', 254}, {'c', 251}, {'d', 251}}},
      {"@3a@4b@5c@6d@7e@8f@1g", {{'a', 249}, {'b', 252}, {'c', 32}, {'d', 147}, {'e', 214}, {'f', 190}, {'g', 254}}},
      {"@9x", {{'@', 254}, {'9', 254}, {'x', 254}}},
      {"@1@2z", {{'@', 254}, {'2', 254}, {'z', 254}}},
      {"x@2", {{'x', 254}}},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.line);
    Restart();
    gfx::DrawCodedText(50, 100, 254, 1, 1, c.line);
    for (size_t i = 0; i < c.cells.size(); ++i)
      gfx::DrawText(static_cast<uint16_t>(50 + 8 * i), 200, c.cells[i].colour, 1, 1,
                    std::string(1, c.cells[i].character));
    EXPECT_EQ(Grab(50, 101, 50 + 8 * 12, 116), Grab(50, 201, 50 + 8 * 12, 216));
  }
}

TEST(ColourCodes, ShownPrefixKeepsSeventyThreeShownCharacters) {
  const std::string plain(80, 'a');
  EXPECT_EQ(reader::ShownPrefix(plain, 73), std::string(73, 'a'));
  EXPECT_EQ(reader::ShownPrefix("@2" + plain, 73), "@2" + std::string(73, 'a'));
  // "@9" shows as two characters and counts as two.
  EXPECT_EQ(reader::ShownPrefix("@9" + plain, 73), "@9" + std::string(71, 'a'));
  EXPECT_EQ(reader::ShownPrefix(std::string(73, 'a') + "@5", 73), std::string(73, 'a') + "@5");
  EXPECT_EQ(reader::ShownPrefix("short@2", 73), "short@2");
}

// ------------------------------------------------------------ saved files

class SaveArticleTest : public test_support::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    state::LineBuffer = new uint8_t[state::kLineBufferBytes];
  }
  void TearDown() override {
    delete[] state::LineBuffer;
    state::LineBuffer = nullptr;
    ScratchDir::TearDown();
  }
  static void Split(std::string_view text, int16_t lineCount) {
    const Bytes bytes = ToBytes(text);
    reader::SplitLines(bytes, lineCount);
  }
};

// Written by hand from the file layout: header, banner, rule, the lines
// indented by three blanks with their codes dropped, rule, CR LF line ends.
const char* const kFixtureText =
    "ZELTO#3 test.txt\r\n"
    "@4Title@1 line\r\n"
    "\r\n"
    "tab\there\x01"
    "ctl\r\n"
    "ends in code@5\r\n"
    "@9 vanishes, @0 and @a stay, x@\r\n"
    "Cyrillic \x8f\xe0\xa8\r\n"
    "@1@2z\r\n";

TEST_F(SaveArticleTest, WritesTheExpectedFileAndASecondSaveReplacesIt) {
  const Bytes expected = test_support::ReadFile(std::filesystem::path(ZELTO_READER_TEST_DIR) / "expected_article.sav");
  ASSERT_FALSE(expected.empty());
  // A longer file first, so a second save that only overwrote would leave a tail.
  Split(std::string(kFixtureText) + std::string(40, 'x') + "\r\n", 8);
  reader::SaveArticle("test.txt", "Tester", "Fixture", 8);
  Split(kFixtureText, 7);
  reader::SaveArticle("test.txt", "Tester", "Fixture", 7);
  EXPECT_EQ(test_support::ReadFile("test.txt"), expected);
  EXPECT_EQ(test_support::Listing(path()), std::set<std::string>{"test.txt"});
}

TEST_F(SaveArticleTest, AnEmptyAuthorAndNoLinesLeaveTheFrame) {
  Split("head\r\n", 0);
  const std::string rule(72, '\xF7');
  EXPECT_EQ(reader::SavedArticle("", "T", 0), "Article by : \r\nName: T\r\n" + std::string(reader::kSaveBanner) +
                                                  "\r\n" + rule + "\r\n\r\n\r\n" + rule + "\r\n\r\n");
}

TEST_F(SaveArticleTest, AFileThatCannotBeCreatedStopsWithTheDosError) {
  // A directory of the article's name cannot be replaced by a file.
  std::filesystem::create_directory("test.txt");
  Split(kFixtureText, 7);
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        reader::SaveArticle("test.txt", "Tester", "Fixture", 7);
      },
      testing::ExitedWithCode(5), "Runtime error 5 at");
  EXPECT_TRUE(std::filesystem::is_directory("test.txt"));
  EXPECT_EQ(test_support::Listing(path()), std::set<std::string>{"test.txt"});
}

}  // namespace
