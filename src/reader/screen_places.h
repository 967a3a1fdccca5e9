// The reading screens' text for the host's text layer (platform/screen_text.h):
// the names their places take in a path such as "articles/c--/2".
#pragma once

#include <cstdint>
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

// Where a click reaches the items of the reading screens, for the ways to
// places (platform/places.h): the middle of a list's row n (1..9 of its
// page, the rows counted from baseY) and of the bottom bar's pictures and
// music buttons.
struct ClickPoint {
  uint16_t x, y;
};
ClickPoint ListRowPoint(uint16_t baseY, unsigned n);
ClickPoint PicturesButtonPoint();
ClickPoint MusicButtonPoint();
// A list shows this many rows a page.
inline constexpr unsigned kListRowsPerPage = 9;

// The pages the article viewer shows a text of lineCount lines on.
uint16_t ArticlePageCount(uint16_t lineCount);

// The text without its trailing blanks, and without the blanks around it.
std::string_view WithoutTrailingBlanks(std::string_view text);
std::string_view WithoutBlanksAround(std::string_view text);

}  // namespace reader
