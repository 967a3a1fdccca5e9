// saved_article FILE.txt: the bytes the article viewer saves for the
// catalogue text that is saved under FILE.txt, made from the data file in
// the current directory: the text read and unscrambled as the reader reads
// it, cut into the viewer's lines, written as a saved file. The soak runs
// compare every article a run saved with this.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string_view>
#include <vector>

#include "issue/catalogue.h"
#include "issue/data_file.h"
#include "reader/article_file.h"
#include "reader/article_text.h"
#include "state/program_state.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: saved_article FILE.txt\n";
    return 2;
  }
  const std::string_view fileName = argv[1];
  const issue::CatalogueEntry* entry = nullptr;
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    if (slot.entry->kind == issue::EntryKind::Text && slot.entry->fileName == fileName) entry = slot.entry;
  }
  if (entry == nullptr) {
    std::cerr << "saved_article: no text is saved as " << fileName << "\n";
    return 1;
  }
  std::vector<uint8_t> text(state::kTextBufferBytes);
  std::vector<uint8_t> lines(state::kLineBufferBytes);
  state::LineBuffer = lines.data();
  issue::OpenIssueDataFile();
  issue::ReadText(issue::dataFile, text, entry->offset, entry->byteCount);
  const uint16_t lineCount = std::min(entry->lineCount, reader::kLastLineSlot);
  reader::SplitLines({text.data(), entry->byteCount}, static_cast<int16_t>(lineCount));
  const std::string bytes = reader::SavedArticle(entry->author, entry->title, lineCount);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  state::LineBuffer = nullptr;
  return 0;
}
