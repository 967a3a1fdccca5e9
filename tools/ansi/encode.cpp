#include "encode.h"

#include <stdexcept>
#include <string_view>

namespace ansi {
namespace {

constexpr std::string_view kEsc = "\x1b[";
constexpr std::string_view kReset = "\x1b[0m";

// Runs of blank cells at least this long are skipped with a cursor move
// rather than typed as spaces; shorter runs are cheaper as spaces.
constexpr int kSkipRun = 5;

// Appends the SGR sequence that takes the viewer from `from` to `to`.
// Bold and blink can only be switched off by a full reset, after which
// every attribute that differs from the default is set again.
void ChangePen(std::string& out, Pen& from, const Pen& to) {
  if (from == to) {
    return;
  }
  const bool needs_reset = (from.fg >= 8 && to.fg < 8) || (from.blink && !to.blink);
  if (needs_reset) {
    from = Pen{};
  }
  std::string params = needs_reset ? "0" : "";
  auto add = [&params](int value) {
    if (!params.empty()) {
      params += ';';
    }
    params += std::to_string(value);
  };
  if (to.fg >= 8 && from.fg < 8) {
    add(1);
  }
  if (to.blink && !from.blink) {
    add(5);
  }
  if ((to.fg & 7) != (from.fg & 7)) {
    add(30 + (to.fg & 7));
  }
  if (to.bg != from.bg) {
    add(40 + to.bg);
  }
  out += kEsc;
  out += params;
  out += 'm';
  from = to;
}

void MoveRight(std::string& out, int columns) {
  out += kEsc;
  out += std::to_string(columns);
  out += 'C';
}

int BlankRun(const Row& row, int column, int end) {
  int run = 0;
  while (column + run < end && row.base[column + run].Blank()) {
    ++run;
  }
  return run;
}

// A space can stand for a blank cell only while the background is black.
void WriteBase(std::string& out, Pen& pen, const Row& row) {
  int end = kDrawWidth;
  while (end > 0 && row.base[end - 1].Blank()) {
    --end;
  }
  for (int column = 0; column < end;) {
    const int run = BlankRun(row, column, end);
    if (run > 0 && (run >= kSkipRun || pen.bg != 0)) {
      MoveRight(out, run);
      column += run;
      continue;
    }
    if (run > 0) {
      out.append(run, ' ');
      column += run;
      continue;
    }
    ChangePen(out, pen, row.base[column].pen);
    out += static_cast<char>(row.base[column].ch);
    ++column;
  }
}

void WriteOverlay(std::string& out, Pen& pen, const Row& row) {
  out += kEsc;
  out += 'u';
  int cursor = 0;
  for (const Span& span : row.overlay) {
    if (span.column < cursor) {
      throw std::logic_error("overlay spans must be left to right and apart");
    }
    if (span.column > cursor) {
      MoveRight(out, span.column - cursor);
    }
    for (const Cell& cell : span.cells) {
      ChangePen(out, pen, cell.pen);
      out += static_cast<char>(cell.ch);
    }
    cursor = span.column + static_cast<int>(span.cells.size());
  }
}

}  // namespace

std::string Encode(const Screen& screen) {
  std::string out;
  out += kReset;
  out += "\x1b[2J\x1b[1;1H";
  Pen pen;
  for (const Row& row : screen.rows) {
    if (!row.overlay.empty()) {
      out += kEsc;
      out += 's';
    }
    WriteBase(out, pen, row);
    if (!row.overlay.empty()) {
      WriteOverlay(out, pen, row);
    }
    out += "\r\n";
    // The viewer drops the background at every line end.
    pen.bg = 0;
  }
  out += kReset;
  return out;
}

void PadTo(std::string& ansi, std::size_t size) {
  if (ansi.size() > size) {
    throw std::runtime_error("picture takes " + std::to_string(ansi.size()) + " bytes, only " + std::to_string(size) +
                             " fit");
  }
  // Odd remainders first (a saved cursor position or a carriage return at
  // the start of an empty row change nothing), then whole resets.
  switch ((size - ansi.size()) % 4) {
    case 1: ansi += '\r'; break;
    case 2: ansi += "\r\r"; break;
    case 3: ansi += "\x1b[s"; break;
    default: break;
  }
  while (ansi.size() < size) {
    ansi += kReset;
  }
}

}  // namespace ansi
