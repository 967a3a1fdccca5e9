// An article on any text, as the viewer lays it out and its save key writes
// it: the text cut into line slots (under any line count, negative and past
// the last slot included), every slot cut to what a line shows, the first
// page drawn with its colour codes, then saved as the catalogue article the input
// picks. The saved file must hold exactly what SavedArticle makes of the
// same slots, and no slot may be longer than a slot holds.
//
// Input: two bytes of line count (signed, little-endian), one byte that
// picks the article, then the text (at most the 40000 bytes of the text
// buffer).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "gfx/fonts.h"
#include "gfx/frame_buffer.h"
#include "issue/catalogue.h"
#include "platform/hosts/hosts.h"
#include "reader/article_file.h"
#include "reader/article_text.h"
#include "state/program_state.h"

namespace {

constexpr size_t kTextBufferBytes = 40000;
constexpr uint16_t kFirstLineY = 20;
constexpr uint16_t kLineHeight = 16;
constexpr uint16_t kLinesAPage = 13;

std::vector<const issue::CatalogueEntry*> Articles() {
  std::vector<const issue::CatalogueEntry*> articles;
  for (const issue::TextSlot& slot : issue::TextSlots())
    if (slot.entry->kind == issue::EntryKind::Text) articles.push_back(slot.entry);
  return articles;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> lineBuffer(state::kLineBufferBytes);
  static const std::vector<const issue::CatalogueEntry*> articles = Articles();
  static const int firstFreeHandle = [] {
    const int handle = fuzz::EnterScratchDirectory();
    platform::host = platform::MakeHeadlessHost();
    platform::ResetMachine();
    gfx::SetSvgaMode(0x101);
    state::LineBuffer = lineBuffer.data();
    return handle;
  }();
  if (size < 3) return 0;
  const auto anyCount = static_cast<int16_t>(data[0] | data[1] << 8);
  const issue::CatalogueEntry& article = *articles[data[2] % articles.size()];
  // A copy of exactly the text's length, so that a read past it is seen.
  const std::vector<uint8_t> text(data + 3, data + std::min(size, kTextBufferBytes + 3));

  reader::SplitLines(text, anyCount);
  const auto count = static_cast<uint16_t>(static_cast<uint16_t>(anyCount) % (reader::kLastLineSlot + 1));
  reader::SplitLines(text, static_cast<int16_t>(count));
  for (uint16_t n = 0; n <= reader::kLastLineSlot; ++n) {
    const std::string_view line = reader::LineSlotText(n);
    if (line.size() > reader::kMaxLineChars) std::abort();
    const std::string_view shown = reader::ShownPrefix(line, reader::kMaxShownChars);
    if (!line.starts_with(shown)) std::abort();
    // The first page is drawn, as the viewer draws a page: every line the
    // fuzzer makes can be one of it, and drawing all 494 slots would take
    // most of an input's time.
    if (n >= 1 && n <= std::min(count, kLinesAPage))
      gfx::DrawCodedText(50, static_cast<uint16_t>(kFirstLineY + (n - 1) * kLineHeight), 254, 1, 1, shown);
    if (reader::FileLine(line).size() > line.size()) std::abort();
  }

  const int stop =
      fuzz::RunStopping([&] { reader::SaveArticle(article.fileName, article.author, article.title, count); });
  if (stop == 0) {
    std::ifstream in(std::string(article.fileName), std::ios::binary);
    const std::string saved(std::istreambuf_iterator<char>(in), {});
    if (saved != reader::SavedArticle(article.author, article.title, count)) std::abort();
  }
  fuzz::CleanUp(firstFreeHandle);
  return 0;
}
