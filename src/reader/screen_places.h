// The reading screens' text for the host's text layer (platform/screen_text.h):
// the names their places take in a path such as "articles/c--/2".
#pragma once

#include <string>
#include <string_view>

namespace reader {

// A name as a step of a path: lower case, the letters, digits, '-' and '_'
// kept, anything else a '-'; the blanks around it (a list row's padding)
// dropped first. "C--" gives "c--", "  GROUP INFORMATION  "
// "group-information".
std::string PlaceName(std::string_view name);

// A file name's place: its stem ("C--.TXT" gives "c--").
std::string FilePlace(std::string_view fileName);

// The text without its trailing blanks, and without the blanks around it.
std::string_view WithoutTrailingBlanks(std::string_view text);
std::string_view WithoutBlanksAround(std::string_view text);

}  // namespace reader
