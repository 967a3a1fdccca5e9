// The issue's fixed table of contents: the 31 numbered entries of the
// section lists and the two texts the main menu opens directly. The reader
// and mkissue both take every offset, count and name from here.
//
// All strings are code page 866.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace issue {

enum class EntryKind : uint8_t {
  Text,        // an article for the graphics-mode viewer
  Picture,     // a picture of the gallery, extracted from the directory
  AnsiText,    // a text for the text-mode viewer
  NestedList,  // a section list opened from inside another list
};

struct CatalogueEntry {
  EntryKind kind;
  // Text and AnsiText: where the bytes lie in the text block, from its start.
  uint32_t offset;
  // Text: the bytes read. AnsiText: the bytes read, of which shownCount are
  // handed to the text-mode viewer.
  uint16_t byteCount;
  uint16_t shownCount;
  // Text: the displayable lines after the header line.
  uint16_t lineCount;
  // Picture: its directory entry; fileName is that entry's name.
  uint8_t directoryIndex;
  // NestedList: the entries it shows and the y its rows are counted from.
  uint8_t listFirst;
  uint8_t listLast;
  uint16_t listBaseY;
  // Text: the save-file name, author and title (used when saving).
  std::string_view fileName;
  std::string_view author;
  std::string_view title;
  // The row of the section list: 58 characters, upper case, blank padded.
  // Empty for the two main-menu texts.
  std::string_view row;
};

inline constexpr int kCatalogueEntries = 31;
inline constexpr uint16_t kListRowChars = 58;
// The longest line count a text may have: the viewer's line buffer holds
// the header line and 494 more.
inline constexpr uint16_t kMaxLineCount = 494;
// Texts are read into the 40000-byte text buffer.
inline constexpr uint32_t kTextBufferBytes = 40000;

// Entry number 1..31.
const CatalogueEntry& CatalogueEntryNumber(int number);

// The two texts of the main menu.
const CatalogueEntry& EditorialText();
const CatalogueEntry& SceneNewsText();

// Every slot of the text block (Text and AnsiText kinds, both main-menu
// texts included), each with the name mkissue and its users call it by:
// "editorial", "scenenews" or the entry number.
struct TextSlot {
  std::string_view label;
  const CatalogueEntry* entry;
};
std::span<const TextSlot> TextSlots();

}  // namespace issue
