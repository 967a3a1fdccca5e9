// The reading screens the menus open: the article viewer, the section
// lists, the pictures list and the picture gallery.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "issue/catalogue.h"
#include "reader/widgets.h"

namespace reader {

// Shows a text of lineCount lines (the bytes read and unscrambled) page by
// page; fileName, author and title are used when it is saved. The text is
// never read past its end.
void ShowArticle(std::span<const uint8_t> text, uint16_t lineCount, std::string_view fileName, std::string_view author,
                 std::string_view title);

// Reads a text entry of the catalogue into TextBuffer and shows it.
void OpenArticle(const issue::CatalogueEntry& entry);

// The total the page counter of a list shows: 1 in every list, however many
// pages it has.
inline constexpr uint8_t kListPageTotal = 1;

// Shows catalogue entries first..last as rows counted from baseY, with the
// page counter's total, the bottom bar in barMode, and the screen under the
// list kept in the screen store block store.
void ShowSectionList(uint8_t first, uint8_t last, uint8_t pageTotal, BarMode barMode, uint16_t baseY, uint16_t store);

// The pictures list of the bottom bar's pictures button: the three gallery
// entries, without the pictures button, over the finished main menu.
void ShowPicturesList();
inline constexpr uint8_t kFirstPicture = 27, kLastPicture = 29;
inline constexpr uint16_t kPicturesBaseY = 170;

// Shows directory entry entryIndex of the data file, a GIF picture named
// fileName, full screen with its top-left corner at (x, y), until a click or
// Esc; the screen and palette under it come back as they were.
void ShowPicture(std::string_view fileName, uint16_t x, uint16_t y, uint8_t entryIndex);

}  // namespace reader
