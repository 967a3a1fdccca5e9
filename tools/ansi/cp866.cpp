#include "cp866.h"

#include <optional>
#include <stdexcept>

#include "codepage/code_page.h"

namespace ansi {

std::string ToCp866(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> code_point = codepage::NextUtf8(utf8, at);
    if (!code_point) throw std::runtime_error("invalid UTF-8 at byte " + std::to_string(start));
    // Control characters belong to the escape sequences the generator
    // writes itself, never to a source's drawing.
    const std::optional<uint8_t> byte =
        *code_point < 0x20 || *code_point == 0x7F ? std::nullopt : codepage::EncodeCp866(*code_point);
    if (!byte) {
      throw std::runtime_error("character U+" + std::to_string(static_cast<unsigned>(*code_point)) +
                               " (decimal) has no code page 866 byte");
    }
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

}  // namespace ansi
