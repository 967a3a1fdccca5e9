#pragma once

#include <string>
#include <string_view>

namespace ansi {

// Converts UTF-8 text to code page 866, one byte per character. Throws
// std::runtime_error naming the first character that code page 866 lacks,
// so that a typo in a source file stops the build instead of printing junk.
std::string ToCp866(std::string_view utf8);

}  // namespace ansi
