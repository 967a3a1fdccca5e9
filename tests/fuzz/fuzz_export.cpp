// mkissue export, one piece an input rather than a whole issue, so that each
// piece gets thousands of inputs a second: the first byte chooses the piece,
// the rest is what the issue holds for it.
//   0: an article (the second byte chooses the catalogue's text), its
//      unscrambled slot as the export saves it: LF line ends only;
//   1: a text-mode text as the export renders it: 25 to 204 rows of text
//      memory and a line of text a row. The picture of those rows is the
//      display's composition of text memory, which any bytes make (some
//      milliseconds a screen, so not at every input; the export's tests
//      check it);
//   2: a picture as the export decodes it: a picture of 1x1 to 640x480 in
//      RGB, or a reason.
// Reading the issue file that holds the pieces is fuzz_issue_image's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "issue/catalogue.h"
#include "issue_export.h"
#include "textmode/ansi_terminal.h"

namespace {

std::vector<const issue::CatalogueEntry*> Articles() {
  std::vector<const issue::CatalogueEntry*> articles;
  for (const issue::TextSlot& slot : issue::TextSlots())
    if (slot.entry->kind == issue::EntryKind::Text) articles.push_back(slot.entry);
  return articles;
}

void Article(std::span<const uint8_t> bytes) {
  static const std::vector<const issue::CatalogueEntry*> articles = Articles();
  if (bytes.empty()) return;
  const issue::CatalogueEntry& entry = *articles[bytes[0] % articles.size()];
  // A copy of exactly the slot's length, so that a read past it is seen.
  const std::vector<uint8_t> slot(bytes.begin() + 1, bytes.end());
  if (mkissue::ExportedArticle(slot, entry).find("\r\n") != std::string::npos) std::abort();
}

void AnsiText(std::span<const uint8_t> bytes) {
  const std::vector<uint8_t> shown(bytes.begin(), bytes.end());
  const int rows = mkissue::RenderAnsiRows(shown);
  if (rows < textmode::kScreenRows || rows > textmode::kKeptRows) std::abort();
  const std::string text = mkissue::AnsiRowsText(rows);
  if (std::count(text.begin(), text.end(), '\n') != rows) std::abort();
}

void Picture(std::span<const uint8_t> bytes) {
  const std::vector<uint8_t> gif(bytes.begin(), bytes.end());
  std::string error;
  const std::optional<platform::IndexedFrame> picture = mkissue::DecodePicture(gif, error);
  if (!picture) {
    if (error.empty()) std::abort();
    return;
  }
  if (picture->width < 1 || picture->width > 640 || picture->height < 1 || picture->height > 480 ||
      picture->pixels.size() != size_t(picture->width) * picture->height)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: Article(bytes); break;
    case 1: AnsiText(bytes); break;
    case 2: Picture(bytes); break;
  }
  return 0;
}
