// A plain text block laid out as the catalogue says: every article holds
// the lines its entry needs (header and lineCount more), each line cut from
// `pattern` (or, for an empty pattern, bytes that look like no text and
// hold no line end); everything else is filler without line ends. The text
// numbered `shortText` in the catalogue's order (all for -1) has
// `missingLines` lines fewer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "issue/catalogue.h"
#include "issue/layout.h"

namespace test_support {

inline std::vector<uint8_t> CatalogueTextBlock(std::string_view pattern, int missingLines = 0, int shortText = -1) {
  std::vector<uint8_t> block(issue::kTextBlockBytes, 'x');
  uint32_t state = 12345;
  const auto noise = [&] {
    uint8_t byte;
    do {
      state = state * 1664525u + 1013904223u;
      byte = static_cast<uint8_t>(state >> 24);
    } while (byte == 10 || byte == 13);
    return byte;
  };
  int textNumber = -1;
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    const issue::CatalogueEntry& entry = *slot.entry;
    if (entry.kind != issue::EntryKind::Text) continue;
    ++textNumber;
    const bool isShort = shortText < 0 || shortText == textNumber;
    const size_t lines = entry.lineCount + 1 - (isShort ? missingLines : 0);
    const size_t width = entry.byteCount / (entry.lineCount + 1) - 2;
    size_t at = entry.offset;
    for (size_t line = 0; line < lines; ++line) {
      for (size_t n = 0; n < width; ++n)
        block[at++] = pattern.empty() ? noise() : static_cast<uint8_t>(pattern[n % pattern.size()]);
      block[at++] = 13;
      block[at++] = 10;
    }
  }
  return block;
}

}  // namespace test_support
