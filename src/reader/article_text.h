// An article's text cut into line slots, and the two ways of reading the
// colour codes inside a line: the screen's and the saved file's.
//
// A text is lines separated by carriage returns; line feeds are skipped
// wherever they stand. LineBuffer holds slot 0 (the header line before the
// first carriage return, never shown or saved) and slots 1..lineCount, each
// a length byte and up to 100 characters in a 101-byte record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "issue/catalogue.h"

namespace reader {

inline constexpr size_t kLineSlotBytes = 101;
inline constexpr uint8_t kMaxLineChars = 100;
// LineBuffer's 50000 bytes hold slots 0..494.
inline constexpr uint16_t kLastLineSlot = issue::kMaxLineCount;
static_assert((kLastLineSlot + 1) * kLineSlotBytes <= 50000);
// Characters a line shows between x 50 and the screen's right edge.
inline constexpr size_t kMaxShownChars = 73;

// Empties all of LineBuffer, then fills slots 0..lineCount from text. A
// line keeps its first 100 characters; the rest up to its carriage return
// is dropped. A negative lineCount leaves every slot empty; a count beyond
// the last slot fills only up to it. The scan ends at the end of text even
// if it holds fewer carriage returns than lines asked for: the lines not
// found stay empty.
void SplitLines(std::span<const uint8_t> text, int16_t lineCount);

// The characters of slot n (0..494) as SplitLines left them.
std::string_view LineSlotText(uint16_t n);

// The line as a saved file holds it: "@1".."@9" dropped with their digit,
// the character after such a pair kept whatever it is, everything else as
// it stands.
std::string FileLine(std::string_view line);

// The longest start of the line that shows at most maxShown characters on
// the screen, where "@1".."@8" switch the colour and take no room.
std::string_view ShownPrefix(std::string_view line, size_t maxShown);

}  // namespace reader
