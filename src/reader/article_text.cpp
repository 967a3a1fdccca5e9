#include "reader/article_text.h"

#include <algorithm>
#include <cstring>

#include "state/program_state.h"

namespace reader {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr char kCodeMark = '@';

uint8_t* Slot(uint16_t n) { return state::LineBuffer + size_t{n} * kLineSlotBytes; }

// True when line[i] is "@" followed by a digit from 1 to lastDigit.
bool CodeAt(std::string_view line, size_t i, char lastDigit) {
  return line[i] == kCodeMark && i + 1 < line.size() && line[i + 1] >= '1' && line[i + 1] <= lastDigit;
}

}  // namespace

void SplitLines(std::span<const uint8_t> text, int16_t lineCount) {
  std::memset(state::LineBuffer, 0, state::kLineBufferBytes);
  if (lineCount < 0) return;
  const auto lastLine = static_cast<uint16_t>(std::min<int>(lineCount, kLastLineSlot));
  size_t source = 0;
  for (uint16_t line = 0; line <= lastLine && source < text.size(); ++line) {
    uint8_t* slot = Slot(line);
    while (source < text.size()) {
      const uint8_t byte = text[source++];
      if (byte == kCarriageReturn) break;
      if (byte == kLineFeed || slot[0] == kMaxLineChars) continue;
      slot[++slot[0]] = byte;
    }
  }
}

std::string_view LineSlotText(uint16_t n) {
  const uint8_t* slot = Slot(n);
  return {reinterpret_cast<const char*>(slot + 1), slot[0]};
}

std::string FileLine(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (CodeAt(line, i, '9')) {
      i += 2;
      if (i >= line.size()) break;
    }
    out += line[i];
  }
  return out;
}

std::string_view ShownPrefix(std::string_view line, size_t maxShown) {
  size_t shown = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (CodeAt(line, i, '8')) {
      i += 2;
      if (i >= line.size()) break;
    }
    if (shown == maxShown) return line.substr(0, i);
    ++shown;
  }
  return line;
}

}  // namespace reader
