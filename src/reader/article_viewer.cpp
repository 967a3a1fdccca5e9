// The article viewer. Not built yet: it returns at once, so the menu's
// editorial and scene newz labels light and close again.
#include "reader/screens.h"

namespace reader {

void ShowArticle(const uint8_t*, uint16_t, std::string_view, std::string_view, std::string_view) {}

}  // namespace reader
