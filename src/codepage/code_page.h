// Code page 866 as the reader's fonts draw it, to and from Unicode: the
// one table that the console, typed text, the issue format, the font tool
// and the ANSI generator share.
//
// 80h..EFh are the Cyrillic letters and the box-drawing characters of code
// page 866. F0h..FFh hold the symbols of the reader's font (those of code
// page 437: ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ and a blank); the characters that
// standard code page 866 keeps there (Ё ё Є є Ї ї Ў ў № ¤) are accepted too
// and stored at the same places.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codepage {

// The byte for a character, or nothing when the code page has none.
std::optional<uint8_t> EncodeCp866(char32_t character);

// The character the reader shows for a byte; bytes below 80h are ASCII
// (control characters included).
char32_t DecodeCp866(uint8_t byte);

std::string Cp866ToUtf8(std::string_view cp866);

void AppendUtf8(std::string& out, char32_t character);

// Decodes the UTF-8 sequence at text[at] and moves `at` past it; nothing,
// with `at` unchanged, when the bytes there are not well-formed UTF-8.
std::optional<char32_t> NextUtf8(std::string_view text, size_t& at);

// Text for a terminal: control bytes (below 20h, and 7Fh) as "\xHH", so that
// a text can send no control sequence. With keepLineLayout, tabs and line
// ends (LF, CR LF) stay as they are.
std::string EscapeControlBytes(std::string_view text, bool keepLineLayout);

}  // namespace codepage
