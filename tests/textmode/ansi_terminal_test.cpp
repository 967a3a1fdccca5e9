// The terminal from input to cells: each row of the table feeds a text to a
// fresh terminal on a fresh text screen and looks at cells, the cursor, the
// attribute and the highest row.
#include "textmode/ansi_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_host.h"
#include "text_screen_fixture.h"

namespace {

using textmode::AnsiTerminal;

// The hex escape ends at '[' because that is no hex digit. `rest` holds the parameters and the
// final letter and may run on into plain text, as in Csi("5Zb"), where Z ends the sequence and b
// is printed.
std::string Csi(const std::string& rest) { return "\x1b[" + rest; }
// Used with '\n' to reach a row: a line feed moves down one row and keeps the column, so 25 of
// them from home end on row 26.
std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Columns and rows count from 1, as CellAt takes them.
struct Cell {
  uint16_t column, row;
  uint8_t character, attribute;
};

// The rows of the table fill this by position, so one that needs `before` but no check of the
// highest row must still write -1 in front of it.
struct Case {
  const char* name;
  std::string input;
  uint16_t column, row;     // the cursor afterwards
  uint8_t attribute;        // the attribute afterwards
  std::vector<Cell> cells;  // cells that must hold these
  // 0 is a real expectation: it is the value of a fresh terminal to which only cursor moves were
  // fed.
  int maxRow = -1;          // checked when not -1
  std::string before = {};  // fed first, unchecked
};

using AnsiTerminalTest = TextScreenTest;

// Colour numbers swap red and blue on their way into the attribute: 31 gives 4, 34 gives 1, 33
// gives 6. So 0;1;5;33;44 adds up to 08h (bold) + 80h (blink) + 06h + 10h = 9Eh. Reverse swaps the
// two colours, keeps blink and drops intensity: 96h becomes E1h, 0Ch becomes 40h. In the overlong
// case the cut at 255 falls among the 300 digits, so ";5" is lost: the one huge number is held to
// row 25 and the column defaults to 1.
const std::vector<Case> kCases = {
    {"PlainTextWritesCellsInTheAttribute", "ab", 3, 1, 0x07, {{1, 1, 'a', 0x07}, {2, 1, 'b', 0x07}}, 1},
    {"ControlCodesAreCharactersToo", "\x01\x1f", 3, 1, 0x07, {{1, 1, 0x01, 0x07}, {2, 1, 0x1f, 0x07}}},
    {"EightyCharactersThenCrLfLeaveAnEmptyRow",
     Repeat('x', 80) + "\r\n",
     1,
     3,
     0x07,
     {{80, 1, 'x', 0x07}, {1, 2, ' ', 0x07}},
     3},
    {"NothingScrollsPastRow25", Csi("25;80H") + "AB", 2, 26, 0x07, {{80, 25, 'A', 0x07}, {1, 26, 'B', 0x07}}, 26},
    {"ClearScreenClearsRows1To25OnlyAndHomes",
     Csi("2J"),
     1,
     1,
     0x1F,
     {{5, 1, ' ', 0x1F}, {80, 25, ' ', 0x1F}, {1, 26, 'k', 0x07}},
     -1,
     Repeat('\n', 25) + "k" + Csi("1;37;44m") + "abc"},
    {"ClearScreenWithoutParameter", Csi("J"), 1, 1, 0x07, {{1, 1, ' ', 0x07}, {3, 2, ' ', 0x07}}, -1, "abc\r\nxyz"},
    {"PlaceIsClampedToTheScreen", Csi("10;100H"), 80, 10, 0x07, {}},
    {"PlaceBelowRow25GoesToRow25", Csi("30;5H"), 5, 25, 0x07, {}},
    {"PlaceWithZerosAndNothingIsHome", Csi("0;0H") + "a" + Csi("f"), 1, 1, 0x07, {{1, 1, 'a', 0x07}}},
    {"ForwardPastColumn80WrapsToColumn1OfTheSameRow", Csi("10C"), 1, 3, 0x07, {}, -1, Csi("3;75H")},
    {"ForwardByZeroMovesOne", Csi("0C"), 6, 3, 0x07, {}, -1, Csi("3;5H")},
    {"BackStopsAtColumn1", Csi("99D"), 1, 3, 0x07, {}, -1, Csi("3;5H")},
    {"UpStopsAtRow1", Csi("99A"), 5, 1, 0x07, {}, -1, Csi("3;5H")},
    {"DownFromBelowRow25GoesToRow25", Csi("B"), 1, 25, 0x07, {}, 40, Repeat('\n', 39)},
    {"CursorMovesDoNotRaiseTheHighestRow", Csi("20B"), 1, 21, 0x07, {}, 0},
    {"BoldRedThenReverse", Csi("1;31m") + "a" + Csi("7m") + "b", 3, 1, 0x40, {{1, 1, 'a', 0x0C}, {2, 1, 'b', 0x40}}},
    {"ReverseKeepsBlink", Csi("5;33;44m") + Csi("7m"), 1, 1, 0xE1, {}},
    {"EmptyRenditionResets", Csi("m"), 1, 1, 0x07, {}, -1, Csi("1;5;44m")},
    {"ZeroRenditionResets", Csi("0m"), 1, 1, 0x07, {}, -1, Csi("1;5;44m")},
    {"RenditionListAppliesInOrder", Csi("0;1;5;33;44m"), 1, 1, 0x9E, {}},
    {"LeadingEmptyNumberIsAReset", Csi(";32m"), 1, 1, 0x02, {}, -1, Csi("1;44m")},
    {"ColoursKeepIntensityAndBlink", Csi("37;40m"), 1, 1, 0x8F, {}, -1, Csi("1;5;31;42m")},
    {"UnknownRenditionsDoNothing", Csi("2;4;8;38;48;99m"), 1, 1, 0x07, {}},
    {"CrClearsTheBackground", Csi("44m") + "a\rb", 2, 1, 0x07, {{1, 1, 'b', 0x07}}},
    {"LfClearsTheBackgroundAndKeepsTheColumn",
     Csi("1;5;44m") + "a\nb",
     3,
     2,
     0x8F,
     {{1, 1, 'a', 0x9F}, {2, 2, 'b', 0x8F}},
     2},
    {"FfHomesWithoutClearing", Csi("44m") + "ab\x0c", 1, 1, 0x07, {{2, 1, 'b', 0x17}}},
    {"VtHomesAndKeepsTheAttribute", Csi("44m") + "ab\x0b", 1, 1, 0x17, {}},
    {"BackspaceBlanksTheCellItMovesOnto", Csi("44m") + "\b", 3, 1, 0x17, {{3, 1, ' ', 0x17}}, -1, "abc"},
    {"BackspaceInColumn1GoesToColumn80Above", "\b", 80, 1, 0x07, {{80, 1, ' ', 0x07}}, -1, Repeat('q', 80)},
    {"BackspaceAtHomeDoesNothing", "\b", 1, 1, 0x07, {{1, 1, 'h', 0x07}}, -1, "h\r"},
    {"TabGoesToTheNextMultipleOf8WithoutWriting", "\tx\t", 16, 1, 0x07, {{1, 1, ' ', 0x07}, {8, 1, 'x', 0x07}}},
    {"TabInColumn80StaysInColumn80", "\t", 80, 2, 0x07, {}, -1, Csi("2;80H")},
    {"TabKeepsTheLowEightBitsOfTheRow", "\t", 8, 1, 0x07, {}, -1, Repeat('\n', 256)},
    {"EraseToEndOfLine",
     Csi("K"),
     3,
     1,
     0x17,
     {{2, 1, 'b', 0x07}, {3, 1, ' ', 0x17}, {80, 1, ' ', 0x17}, {1, 2, 'z', 0x07}},
     -1,
     "abcdef\r\nz" + Csi("1;3H") + Csi("44m")},
    {"SaveAndRestore", Csi("u"), 7, 4, 0x07, {}, -1, Csi("4;7H") + Csi("s") + Csi("20;70H")},
    {"RestoreBeforeAnySaveIsHome", Csi("u"), 1, 1, 0x07, {}, -1, Csi("9;9H")},
    {"QuestionMarkSequenceIsSwallowed", Csi("?7h") + "a", 2, 1, 0x07, {{1, 1, 'a', 0x07}, {2, 1, ' ', 0x07}}},
    {"EscapeThenOtherPrintsNeither", "\x1bXa", 2, 1, 0x07, {{1, 1, 'a', 0x07}}},
    {"UnknownFinalEndsTheSequence", Csi("5Zb"), 2, 1, 0x07, {{1, 1, 'b', 0x07}}},
    {"EscapeInsideASequenceIsDropped", Csi("1\x1b[2Jq"), 5, 1, 0x07, {{1, 1, '[', 0x07}, {2, 1, '2', 0x07}}},
    {"OverlongParametersAreCutAt255", Csi(Repeat('1', 300) + ";5H"), 1, 25, 0x07, {}},
    {"HugeNumbersSaturate", Csi("99999999999999999999C") + "c", 2, 1, 0x07, {{1, 1, 'c', 0x07}}},
};

// The checks in the loop are EXPECTs, so a failing case neither hides the later ones nor skips its
// TearDown.
TEST_F(AnsiTerminalTest, InputGivesCellsCursorAndAttribute) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // All cases share one test body, so the fixture is reset by hand for each. The framework also
    // calls SetUp before the body and TearDown after it, so both must bear being repeated.
    SetUp();
    textmode::AnsiWriteString(c.before);
    textmode::AnsiWriteString(c.input);
    EXPECT_EQ(AnsiTerminal.cursorColumn, c.column);
    EXPECT_EQ(AnsiTerminal.cursorRow, c.row);
    EXPECT_EQ(AnsiTerminal.textAttribute, c.attribute);
    // A case must not end in the middle of a sequence, even one with an unknown or overlong
    // content.
    EXPECT_EQ(AnsiTerminal.escapeState, textmode::kEscapeNormal);
    if (c.maxRow >= 0) {
      EXPECT_EQ(AnsiTerminal.maxRow, c.maxRow);
    }
    for (const Cell& cell : c.cells) {
      SCOPED_TRACE("cell " + std::to_string(cell.column) + "," + std::to_string(cell.row));
      // A cell is two bytes, the character first and then its attribute.
      EXPECT_EQ(CellAt(cell.column, cell.row)[0], cell.character);
      EXPECT_EQ(CellAt(cell.column, cell.row)[1], cell.attribute);
    }
    TearDown();
  }
}

TEST_F(AnsiTerminalTest, ASequenceRunsOnAcrossWrites) {
  // The cuts fall after the escape, after the bracket, inside the first number, after the
  // separator and inside the second number, so each kind of half-read state has to survive between
  // two writes.
  for (const char* split : {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;3"}) {
    SetUp();
    const std::string whole = "\x1b[1;34mz";
    const std::string first = split;
    textmode::AnsiWriteString(first);
    textmode::AnsiWriteString(whole.substr(first.size()));
    EXPECT_EQ(CellAt(1, 1)[0], 'z') << first.size();
    // Bold 08h plus blue 01h. A number lost or split at the cut would give another attribute.
    EXPECT_EQ(CellAt(1, 1)[1], 0x09) << first.size();
    TearDown();
  }
}

TEST_F(AnsiTerminalTest, RowsBeyondTheWindowAreNotKept) {
  // A snapshot, so the check below holds whatever the memory contained beforehand.
  const std::vector<uint8_t> before = platform::machine.textMemory;
  // Row 204 is the last whole row inside 32 KB; row 205 would begin inside
  // it and end outside, and is dropped whole like every row after it.
  textmode::AnsiWriteString(Repeat('\n', 203) + Repeat('a', 80) + Repeat('b', 80 * 300));
  // 203 line feeds reach row 204, the 80 a's fill it, and 300 rows of b's fill 205 to 504, leaving
  // the cursor on 505. Dropped rows still count towards the highest row.
  EXPECT_EQ(AnsiTerminal.maxRow, 505);
  EXPECT_EQ(CellAt(80, 204)[0], 'a');
  // Row 205 would start at byte 204 * 160 = 32640, so this covers the 128 bytes of it that lie
  // inside the window.
  for (uint32_t i = 204 * 160; i < platform::kTextMemoryBytes; ++i)
    ASSERT_EQ(platform::machine.textMemory[i], before[i]);
}

TEST_F(AnsiTerminalTest, RowZeroIsNotKept) {
  // The saved position keeps the low 8 bits of row 256: row 0, above the
  // screen. What is written there goes nowhere, and the next row is row 1.
  textmode::AnsiWriteString(Repeat('\n', 255) + Csi("s") + Csi("u"));
  // The rest of the test means nothing unless the cursor really is on row 0, hence ASSERT.
  ASSERT_EQ(AnsiTerminal.cursorRow, 0);
  const std::vector<uint8_t> before = platform::machine.textMemory;
  // A full row of 80 wraps the cursor to column 1 of row 1, where the r then lands.
  textmode::AnsiWriteString(Repeat('q', 80));
  EXPECT_EQ(platform::machine.textMemory, before);
  textmode::AnsiWriteString("r");
  EXPECT_EQ(CellAt(1, 1)[0], 'r');
}

TEST_F(AnsiTerminalTest, BellSoundsTheSpeakerFor75MillisecondsAndWritesNothing) {
  // The new host starts with an empty tone list. platform::host owns it, so the pointer is good
  // only while it stays installed.
  TestHost* tones = InstallTestHost();
  textmode::AnsiWriteString("\a");
  // ASSERT, because the lines below index both entries: the start of the tone and the silence
  // after it.
  ASSERT_EQ(tones->tones.size(), 2u);
  EXPECT_EQ(tones->tones[0].first, 2000);
  EXPECT_EQ(tones->tones[1].first, 0);
  // Nanoseconds of the machine's virtual clock, so the length is exact and does not depend on the
  // speed of the test run.
  EXPECT_EQ(tones->tones[1].second - tones->tones[0].second, 75'000'000);
  EXPECT_EQ(CellAt(1, 1)[0], ' ');
  EXPECT_EQ(AnsiTerminal.cursorColumn, 1);
  // The highest row starts at 0, so the bell raises it to the cursor's row although it writes no
  // cell.
  EXPECT_EQ(AnsiTerminal.maxRow, 1);
}

}  // namespace
