#include "screen.hpp"

#include <stdexcept>
#include <string>

namespace zelto::ansi {
namespace {

// Everything drawn must fit the picture; the message quotes the text so
// that an over-long line in a source file is easy to find.
void check_span(int row, int column, std::string_view text) {
  if (row < 0 || column < 0 || column + static_cast<long>(text.size()) > kDrawWidth) {
    throw std::runtime_error("drawing outside the picture at row " + std::to_string(row + 1) +
                             ", column " + std::to_string(column + 1) + ": \"" + std::string(text) +
                             "\"");
  }
}

}  // namespace

Row& row_at(Screen& screen, int row) {
  check_span(row, 0, {});
  if (static_cast<std::size_t>(row) >= screen.rows.size()) {
    screen.rows.resize(row + 1);
  }
  return screen.rows[row];
}

void put(Screen& screen, int row, int column, Cell cell) {
  check_span(row, column, std::string_view(reinterpret_cast<const char*>(&cell.ch), 1));
  row_at(screen, row).base[column] = cell;
}

int write_text(Screen& screen, int row, int column, std::string_view cp866, Pen pen) {
  check_span(row, column, cp866);
  Row& target = row_at(screen, row);
  for (const char ch : cp866) {
    target.base[column++] = Cell{static_cast<std::uint8_t>(ch), pen};
  }
  return column;
}

void overlay_text(Screen& screen, int row, int column, std::string_view cp866, Pen pen) {
  check_span(row, column, cp866);
  Span span{column, {}};
  for (const char ch : cp866) {
    span.cells.push_back(Cell{static_cast<std::uint8_t>(ch), pen});
  }
  row_at(screen, row).overlay.push_back(std::move(span));
}

}  // namespace zelto::ansi
