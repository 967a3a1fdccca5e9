// Code page 866 and UTF-8, as the console shows text and as the host's
// typed text reaches the keyboard buffer.
#include "platform/text_conversion.h"

#include <optional>

#include "codepage/code_page.h"

namespace platform {

// Character 0 shows as a blank cell on the text screen, so it becomes a
// space here too.
std::string Cp866ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    codepage::AppendUtf8(out, byte == 0 ? U' ' : codepage::DecodeCp866(byte));
  }
  return out;
}

// Typed text: what the code page has no byte for, and malformed UTF-8,
// becomes '?'.
std::string Utf8ToCp866(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const std::optional<char32_t> code = codepage::NextUtf8(text, i);
    if (!code) {
      ++i;
      out += '?';
      continue;
    }
    out += static_cast<char>(codepage::EncodeCp866(*code).value_or('?'));
  }
  return out;
}

}  // namespace platform
