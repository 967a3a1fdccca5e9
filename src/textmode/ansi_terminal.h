// The ANSI terminal: turns characters with ANSI escape sequences
// (ESC [ parameters final) into coloured cells of the 80-column colour text
// screen, written straight into text memory. Unlike a console it never
// scrolls: the cursor runs on below row 25, and the rows below form one tall
// text screen that the text viewer later glides through.
//
// Cell (column c, row r), both from 1, lies at byte (r - 1) * 160 + (c - 1) * 2
// of text memory. The 32 KB window holds rows 1..204 whole; cells of any
// other row (row 0, rows from 205 on) are not kept.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace textmode {

inline constexpr uint16_t kTextColumns = 80;
inline constexpr uint16_t kScreenRows = 25;
inline constexpr uint16_t kRowBytes = kTextColumns * 2;
inline constexpr uint16_t kKeptRows = 204;  // whole rows inside 32 KB
inline constexpr uint8_t kMaxParameterChars = 255;

inline constexpr uint8_t kEscapeNormal = 0;
inline constexpr uint8_t kEscapeSeen = 1;
inline constexpr uint8_t kEscapeParameters = 2;

struct AnsiTerminalState {
  uint16_t cursorColumn = 1;  // 1..80
  uint16_t cursorRow = 1;     // from 1, not limited to 25
  // The highest cursorRow after any character output; the viewer sets it to
  // 0 before a text.
  uint16_t maxRow = 0;
  uint8_t escapeState = kEscapeNormal;
  // Digits and semicolons of the sequence being collected, cut at 255.
  std::array<char, kMaxParameterChars> parameterText{};
  uint8_t parameterLength = 0;
  // Stored by ESC [ s (low 8 bits of the cursor), restored by ESC [ u.
  uint8_t savedColumn = 1;
  uint8_t savedRow = 1;
  // Bits 0-2 foreground, 3 intensity, 4-6 background, 7 blink.
  uint8_t textAttribute = 0x07;
};

// The one terminal of the program; its escape state and saved position run
// on from text to text.
extern AnsiTerminalState AnsiTerminal;

// Puts the cursor at the low 8 bits of each argument.
void AnsiSetCursor(uint16_t column, uint16_t row);
// Feeds one character to the escape state machine.
void AnsiPutChar(uint8_t character);
// Feeds the characters of text in order.
void AnsiWriteString(std::string_view text);

}  // namespace textmode
