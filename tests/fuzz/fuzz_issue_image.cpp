// mkissue's reading of an issue file, one part an input rather than a whole
// issue, so that each part gets thousands of inputs a second: the first
// byte chooses the part, the rest is its bytes.
//   0: a text slot (the second byte chooses which), its lines and source
//      form as list, text and check read them, and the key chosen for it;
//   1: a file's head (header, directory, embedded files, no text block; at
//      most kLongestHead bytes), parsed and checked whole, names as printed;
//   2: an embedded picture's checks (its layout and the reader's decoder);
//   3: an embedded module's checks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "issue/catalogue.h"
#include "issue/entry_name.h"
#include "issue/layout.h"
#include "issue/scramble.h"
#include "issue_check.h"
#include "issue_image.h"
#include "text_source.h"

namespace {

constexpr size_t kLongestPart = 32768;
// A head is cut shorter: the header may say the directory has up to 65535
// entries, and every one of those that the head holds gives its own
// problems (thousands of messages an input at 32 KB). 8 KB holds the
// fixture issue's head whole and a directory of some 400 entries.
constexpr size_t kLongestHead = 8192;

void TextSlot(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  const std::span<const issue::TextSlot> slots = issue::TextSlots();
  const issue::CatalogueEntry& entry = *slots[bytes[0] % slots.size()].entry;
  const std::span<const uint8_t> plain = bytes.subspan(1);
  const std::vector<std::string> lines = mkissue::SlotLines(plain, entry.lineCount);
  if (lines.size() > size_t{entry.lineCount} + 1) std::abort();
  mkissue::SlotToSource(plain, entry.lineCount);
  issue::ChooseScrambleKey(plain);
}

void Head(std::span<const uint8_t> bytes) {
  std::string error;
  const std::optional<mkissue::IssueImage> image =
      mkissue::ParseIssueImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), "fuzz.dat", error);
  if (!image) return;
  // A file of a head only is never a whole issue.
  if (mkissue::CheckIssue(*image).problems.empty()) std::abort();
  for (const mkissue::DirectoryEntry& entry : image->directory) {
    issue::EscapedName(entry.name);
    mkissue::EntryBytes(*image, entry);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The picture checks decode a private copy in the temporary directory.
  static const int firstFreeHandle = fuzz::EnterScratchDirectory();
  (void)firstFreeHandle;
  if (size == 0) return 0;
  // A part is at most kLongestPart bytes: longer inputs only slow the
  // fuzzer down (the demo issue's texts and pictures are shorter).
  const std::span<const uint8_t> bytes(data + 1, std::min<size_t>(size - 1, kLongestPart));
  switch (data[0] % 4) {
    case 0: TextSlot(bytes); break;
    case 1: Head(bytes.first(std::min(bytes.size(), kLongestHead))); break;
    case 2: mkissue::EmbeddedFileProblems(issue::EmbeddedKind::Picture, bytes); break;
    case 3: mkissue::EmbeddedFileProblems(issue::EmbeddedKind::Module, bytes); break;
  }
  return 0;
}
