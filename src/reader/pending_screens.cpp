// The screens of reader/screens.h that are not built yet. Each returns at
// once without drawing, so the menus that open them already work: the
// article viewer is filled in by the article viewer's issue, the section
// lists by the section list issue and the music menu by the music issue,
// each replacing its function here.
#include "reader/screens.h"

namespace reader {

void ShowArticle(const uint8_t*, uint16_t, std::string_view, std::string_view, std::string_view) {}

void ShowSectionList(uint8_t, uint8_t, uint8_t, uint8_t, uint16_t, uint16_t) {}

void MusicMenu() {}

}  // namespace reader
