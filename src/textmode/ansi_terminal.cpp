/*
 * Turns a stream of bytes into cursor moves and coloured cells in text memory. AnsiPutChar is the
 * state machine: plain characters go on to OutputChar, while an escape sequence gathers its digits
 * and semicolons in parameterText until a final character hands it to RunFinal, whose cases take
 * their numbers off the front with NextParameter. The state lives in the one AnsiTerminal, so a
 * sequence may be split between two calls, and the attribute carries over from one string to the
 * next.
 */
#include "textmode/ansi_terminal.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace textmode {

AnsiTerminalState AnsiTerminal;

namespace {

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kVerticalTab = 0x0B;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kEscape = 0x1B;

constexpr uint16_t kBellHertz = 2000;
constexpr uint32_t kBellMilliseconds = 75;

constexpr uint8_t kForegroundBits = 0x07;
constexpr uint8_t kIntensityBit = 0x08;
constexpr uint8_t kBackgroundBits = 0x70;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kDefaultAttribute = 0x07;

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to VGA colour numbers.
constexpr uint8_t kAnsiToVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Numbers of a parameter text are taken with saturation: nothing anyone
// writes is near this, and no sum or difference below overflows.
constexpr uint32_t kParameterCeiling = 65535;

AnsiTerminalState& term = AnsiTerminal;

// The cell at the cursor, or nothing when the cursor's cell is not kept.
uint8_t* CellAt(uint16_t column, uint16_t row) {
  // The cursor may stand on rows that are not kept, so writes are checked here. The last byte let
  // through is 203 * 160 + 79 * 2 + 1 = 32639, inside 32 KB.
  if (row < 1 || row > kKeptRows || column < 1 || column > kTextColumns) return nullptr;
  return platform::TextMemory() + uint32_t(row - 1) * kRowBytes + uint32_t(column - 1) * 2;
}

void WriteCell(uint16_t column, uint16_t row, uint8_t character) {
  if (uint8_t* cell = CellAt(column, row)) {
    cell[0] = character;
    cell[1] = term.textAttribute;
  }
}

void ClearBackground() { term.textAttribute &= static_cast<uint8_t>(~kBackgroundBits); }

void Bell() {
  // The tone sounds until SpeakerOff, so the wait sets its length and holds up the output of the
  // text meanwhile.
  platform::SpeakerTone(kBellHertz);
  platform::WaitMilliseconds(kBellMilliseconds);
  platform::SpeakerOff();
}

// Blanks the cell it steps back to. From column 1 that is column 80 of the row above; at column 1
// of row 1 nothing changes.
void Backspace() {
  if (term.cursorColumn > 1) {
    --term.cursorColumn;
  } else if (term.cursorRow > 1) {
    term.cursorColumn = kTextColumns;
    --term.cursorRow;
  } else {
    return;
  }
  WriteCell(term.cursorColumn, term.cursorRow, ' ');
}

void OutputChar(uint8_t character) {
  switch (character) {
    case kBell: Bell(); break;
    case kBackspace: Backspace(); break;
    case kLineFeed:
      // The column stays as it is, so a text needs a carriage return as well to start a new line
      // at the left.
      ClearBackground();
      ++term.cursorRow;
      break;
    // Goes to the top left without erasing a cell, as the form feed does, but keeps the
    // background.
    case kVerticalTab: AnsiSetCursor(1, 1); break;
    case kFormFeed:
      ClearBackground();
      AnsiSetCursor(1, 1);
      break;
    case kCarriageReturn:
      ClearBackground();
      term.cursorColumn = 1;
      break;
    default:
      WriteCell(term.cursorColumn, term.cursorRow, character);
      // The wrap comes with the character in column 80, not with the one after it: a CR and LF
      // that follow a full row therefore leave an empty row.
      if (++term.cursorColumn > kTextColumns) {
        term.cursorColumn = 1;
        ++term.cursorRow;
      }
      break;
  }
  // Escape sequences and tabs do not pass here; a row they reach counts once a character is output
  // there. A line feed at the end of a text counts the row it opens.
  term.maxRow = std::max(term.maxRow, term.cursorRow);
}

// Tab stops are the columns 8, 16, ..., 80. From column 80 there is no stop
// further right; the cursor stays in column 80 rather than leaving the line,
// so that the column never goes beyond the row it is on.
void Tab() {
  const uint16_t next = static_cast<uint16_t>((term.cursorColumn / 8 + 1) * 8);
  AnsiSetCursor(std::min(next, kTextColumns), term.cursorRow);
}

// The next number from the front of the parameter text: the part before the
// first ";" (which goes too), or the whole text. An empty part gives 0.
uint32_t NextParameter() {
  uint32_t value = 0;
  uint8_t used = 0;
  while (used < term.parameterLength && term.parameterText[used] != ';') {
    // The state machine collects digits and semicolons and nothing else, so the subtraction gives
    // 0 to 9.
    value = std::min(value * 10 + uint32_t(term.parameterText[used] - '0'), kParameterCeiling);
    ++used;
  }
  if (used < term.parameterLength) ++used;  // the ";"
  // Moves the rest to the front for the next call: "5;33" gives 5 and leaves "33".
  std::copy(term.parameterText.begin() + used, term.parameterText.begin() + term.parameterLength,
            term.parameterText.begin());
  term.parameterLength = static_cast<uint8_t>(term.parameterLength - used);
  return value;
}

// A count or position that is left out reads as 0 and means 1.
uint32_t AtLeastOne(uint32_t n) { return n == 0 ? 1 : n; }

// Writes blanks in the current attribute, so a background that is set fills the screen. Rows from
// 26 on keep their cells.
void ClearScreenRows() {
  for (uint16_t row = 1; row <= kScreenRows; ++row)
    for (uint16_t column = 1; column <= kTextColumns; ++column) WriteCell(column, row, ' ');
  AnsiSetCursor(1, 1);
}

void ClearToEndOfLine() {
  for (uint16_t column = term.cursorColumn; column <= kTextColumns; ++column) WriteCell(column, term.cursorRow, ' ');
}

void Rendition(uint32_t number) {
  uint8_t& a = term.textAttribute;
  if (number == 0) {
    a = kDefaultAttribute;
  } else if (number == 1) {
    a |= kIntensityBit;
  } else if (number == 5) {
    a |= kBlinkBit;
  } else if (number == 7) {
    // Swaps the two colours, keeps blink and drops intensity: 0x1F becomes 0x71.
    const uint8_t foreground = a & kForegroundBits;
    const uint8_t background = (a & kBackgroundBits) >> 4;
    a = static_cast<uint8_t>((a & kBlinkBit) | (foreground << 4) | background);
  } else if (number >= 30 && number <= 37) {
    // Intensity, background and blink stay: 31 turns 0x0F into 0x0C.
    a = static_cast<uint8_t>((a & ~kForegroundBits) | kAnsiToVga[number - 30]);
  } else if (number >= 40 && number <= 47) {
    a = static_cast<uint8_t>((a & ~kBackgroundBits) | (kAnsiToVga[number - 40] << 4));
  }
}

void SelectGraphicRendition() {
  // Without parameters the loop below would not run, yet the sequence means a reset.
  if (term.parameterLength == 0) Rendition(0);
  while (term.parameterLength > 0) Rendition(NextParameter());
}

// Runs the sequence that `final` ends; any other character ends the
// sequence without effect.
void RunFinal(uint8_t final) {
  const int32_t column = term.cursorColumn;
  const int32_t row = term.cursorRow;
  switch (final) {
    case 'H':
    case 'f': {
      // The row must be taken before the column, since each call removes its number: "5;10" goes
      // to row 5, column 10.
      const uint32_t toRow = std::min<uint32_t>(AtLeastOne(NextParameter()), kScreenRows);
      const uint32_t toColumn = std::min<uint32_t>(AtLeastOne(NextParameter()), kTextColumns);
      AnsiSetCursor(static_cast<uint16_t>(toColumn), static_cast<uint16_t>(toRow));
      return;
    }
    case 'A':
      term.cursorRow = static_cast<uint16_t>(std::max<int32_t>(row - int32_t(AtLeastOne(NextParameter())), 1));
      return;
    case 'B':
      // The limit also holds for a cursor already below it: from row 30 this goes to row 25.
      term.cursorRow =
          static_cast<uint16_t>(std::min<int32_t>(row + int32_t(AtLeastOne(NextParameter())), kScreenRows));
      return;
    case 'C': {
      const int32_t to = column + int32_t(AtLeastOne(NextParameter()));
      // A move past the right edge lands in column 1 of the same row: 75 + 10 = 85 gives 1.
      term.cursorColumn = static_cast<uint16_t>(to > kTextColumns ? 1 : to);
      return;
    }
    case 'D':
      term.cursorColumn = static_cast<uint16_t>(std::max<int32_t>(column - int32_t(AtLeastOne(NextParameter())), 1));
      return;
    case 'J': ClearScreenRows(); return;
    case 'K': ClearToEndOfLine(); return;
    case 'm': SelectGraphicRendition(); return;
    case 's':
      term.savedColumn = static_cast<uint8_t>(term.cursorColumn);
      term.savedRow = static_cast<uint8_t>(term.cursorRow);
      return;
    case 'u': AnsiSetCursor(term.savedColumn, term.savedRow); return;
    default: return;
  }
}

void CollectParameter(uint8_t character) {
  // Characters beyond the limit are dropped but the sequence goes on, and its final still runs.
  // The limit is also the largest value parameterLength can hold.
  if (term.parameterLength < kMaxParameterChars)
    term.parameterText[term.parameterLength++] = static_cast<char>(character);
}

}  // namespace

void AnsiSetCursor(uint16_t column, uint16_t row) {
  // Row 256 becomes row 0, whose cells are not kept.
  term.cursorColumn = column & 0xFF;
  term.cursorRow = row & 0xFF;
}

void AnsiPutChar(uint8_t character) {
  switch (term.escapeState) {
    case kEscapeNormal:
      if (character == kEscape) {
        term.escapeState = kEscapeSeen;
      } else if (character == kTab) {
        Tab();
      } else {
        OutputChar(character);
      }
      return;
    case kEscapeSeen:
      if (character == '[') {
        term.escapeState = kEscapeParameters;
        term.parameterLength = 0;
      } else {
        // The character after the ESC is swallowed together with it.
        term.escapeState = kEscapeNormal;
      }
      return;
    default:
      if ((character >= '0' && character <= '9') || character == ';') {
        CollectParameter(character);
      } else if (character != '?') {
        RunFinal(character);
        term.escapeState = kEscapeNormal;
        term.parameterLength = 0;
      }
      return;
  }
}

void AnsiWriteString(std::string_view text) {
  for (char c : text) AnsiPutChar(static_cast<uint8_t>(c));
}

}  // namespace textmode
