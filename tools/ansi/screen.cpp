#include "screen.h"

#include <stdexcept>
#include <string>

namespace ansi {
namespace {

// Everything drawn must fit the picture; the message quotes the text so
// that an over-long line in a source file is easy to find.
void CheckSpan(int row, int column, std::string_view text) {
  if (row < 0 || column < 0 || column + static_cast<long>(text.size()) > kDrawWidth) {
    throw std::runtime_error("drawing outside the picture at row " + std::to_string(row + 1) + ", column " +
                             std::to_string(column + 1) + ": \"" + std::string(text) + "\"");
  }
}

}  // namespace

Row& RowAt(Screen& screen, int row) {
  CheckSpan(row, 0, {});
  if (static_cast<std::size_t>(row) >= screen.rows.size()) {
    screen.rows.resize(row + 1);
  }
  return screen.rows[row];
}

void Put(Screen& screen, int row, int column, Cell cell) {
  CheckSpan(row, column, std::string_view(reinterpret_cast<const char*>(&cell.ch), 1));
  RowAt(screen, row).base[column] = cell;
}

int WriteText(Screen& screen, int row, int column, std::string_view cp866, Pen pen) {
  CheckSpan(row, column, cp866);
  Row& target = RowAt(screen, row);
  for (const char ch : cp866) {
    target.base[column++] = Cell{static_cast<std::uint8_t>(ch), pen};
  }
  return column;
}

void OverlayText(Screen& screen, int row, int column, std::string_view cp866, Pen pen) {
  CheckSpan(row, column, cp866);
  Span span{column, {}};
  for (const char ch : cp866) {
    span.cells.push_back(Cell{static_cast<std::uint8_t>(ch), pen});
  }
  RowAt(screen, row).overlay.push_back(std::move(span));
}

}  // namespace ansi
