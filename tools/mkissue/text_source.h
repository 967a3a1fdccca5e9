// Article texts: from their UTF-8 sources to the bytes of their slot in the
// text block, and back.
//
// A source is UTF-8 with LF line ends: first the header line (never shown),
// then the text's lines. In the issue every line is code page 866 ended by
// CR LF; the text gets exactly the slot's line count (empty lines are added
// at the end, at most one page of them) and the slot is filled up with
// blanks after the last line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "issue/catalogue.h"

namespace mkissue {

inline constexpr size_t kMaxShownChars = 73;   // a line of the viewer
inline constexpr size_t kMaxLineBytes = 100;   // the viewer keeps no more
inline constexpr uint16_t kLinesPerPage = 13;  // the viewer's page
inline constexpr uint8_t kSlotFill = ' ';

// How many character cells a line takes on screen: "@" and a digit 1..8
// is a colour code and takes none; the character after a code is always
// shown, even when it starts another code.
size_t ShownWidth(std::string_view cp866Line);

struct Conversion {
  std::vector<uint8_t> plain;         // the slot's bytes, before scrambling
  std::vector<std::string> problems;  // "SOURCE:LINE: what is wrong"
  std::vector<std::string> warnings;  // "SOURCE:LINE: ...": stored, but the reader shows something else
};

// A byte where the reader's font draws another symbol than standard code
// page 866 means there (F1h: the font's ±, the code page's ё): what a
// warning says about it, or nothing for a byte shown as the code page means.
std::optional<std::string> MisdrawnByteWarning(uint8_t byte);

Conversion ConvertTextSource(std::string_view utf8, const issue::CatalogueEntry& slot, std::string_view sourceName);

// The lines of a stored text as the viewer cuts them: each ends at a
// carriage return, line feeds are dropped. The header line first, then up
// to lineCount lines; fewer when the slot runs out of carriage returns.
std::vector<std::string> SlotLines(std::span<const uint8_t> plain, uint16_t lineCount);

// A stored text as a UTF-8 source again (header line, lines, LF ends).
std::string SlotToSource(std::span<const uint8_t> plain, uint16_t lineCount);

}  // namespace mkissue
