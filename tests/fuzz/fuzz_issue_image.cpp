// mkissue's reading of an issue file: the directory, every check, every
// text unscrambled and turned back into its source, names as printed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "issue/catalogue.h"
#include "issue/entry_name.h"
#include "issue/scramble.h"
#include "issue_check.h"
#include "issue_file_input.h"
#include "issue_image.h"
#include "text_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::IssueFileInput input = fuzz::SplitIssueFileInput(data, size);
  std::string error;
  const std::optional<mkissue::IssueImage> image =
      mkissue::ParseIssueImage(fuzz::WholeIssueFile(input), "fuzz.dat", error);
  if (!image) return 0;
  mkissue::CheckIssue(*image);
  for (const mkissue::DirectoryEntry& entry : image->directory) {
    issue::EscapedName(entry.name);
    mkissue::EntryBytes(*image, entry);
  }
  const uint8_t key = issue::ChooseScrambleKey(mkissue::StoredTextBlock(*image));
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    const std::vector<uint8_t> plain = mkissue::PlainSlot(*image, *slot.entry, key);
    mkissue::SlotToSource(plain, slot.entry->lineCount);
  }
  return 0;
}
