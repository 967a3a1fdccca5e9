// Text conversion for the console and for typed text: code page 866 to
// UTF-8 (character 0 as a blank, as the text screen shows it), and UTF-8 to
// code page 866 ('?' for what the code page has no byte for and for
// malformed UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string Cp866ToUtf8(std::string_view text);
std::string Utf8ToCp866(std::string_view text);

}  // namespace platform
