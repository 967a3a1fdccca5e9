#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ansi {

// Colours are ANSI numbers: 0 black, 1 red, 2 green, 3 brown, 4 blue,
// 5 magenta, 6 cyan, 7 grey; adding 8 to a foreground makes it bright
// (SGR 1). Backgrounds are 0..7 only: text mode has no bright background
// while blinking is in use.
struct Pen {
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool blink = false;
  bool operator==(const Pen&) const = default;
};

struct Cell {
  std::uint8_t ch = ' ';  // code page 866
  Pen pen;
  // Blank cells show nothing and need not be written at all.
  bool Blank() const { return ch == ' ' && pen.bg == 0; }
};

// Pictures stay one column short of the 80-column edge: a character written
// in column 80 wraps the cursor to the next row, and the CR LF ending the
// row would then leave an empty row behind it.
constexpr int kDrawWidth = 79;

// Text typed over a row after the row itself was drawn; the encoder writes
// it in a second pass with a saved and restored cursor.
struct Span {
  int column = 0;
  std::vector<Cell> cells;
};

struct Row {
  std::array<Cell, kDrawWidth> base{};
  std::vector<Span> overlay;
};

struct Screen {
  std::vector<Row> rows;
};

Row& RowAt(Screen& screen, int row);
void Put(Screen& screen, int row, int column, Cell cell);
// Writes cp866 text into the row itself; returns the column after it.
int WriteText(Screen& screen, int row, int column, std::string_view cp866, Pen pen);
// Types cp866 text over the finished row (see Span).
void OverlayText(Screen& screen, int row, int column, std::string_view cp866, Pen pen);

}  // namespace ansi
