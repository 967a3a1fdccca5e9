// The reader's operations on a hostile data file: every directory entry
// extracted, the file opened for texts and every text of the catalogue
// read. A run-time error stop is an answer, not a finding; a crash, a
// sanitizer report or a file written outside the directory is.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "issue/catalogue.h"
#include "issue/data_file.h"
#include "issue/layout.h"
#include "issue_file_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int firstFreeHandle = fuzz::EnterScratchDirectory();
  const fuzz::IssueFileInput input = fuzz::SplitIssueFileInput(data, size);
  const std::string dataFile(issue::kDataFileName);
  const int handle = open(dataFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  fuzz::WriteAt(handle, input.head.data(), input.head.size(), 0);
  if (!input.textBlock.empty())
    fuzz::WriteAt(handle, input.textBlock.data(), input.textBlock.size(), issue::kTextBlockBase);
  close(handle);

  for (uint8_t index = 0; index < 9; ++index) {
    // Reading an entry into memory never stops, and never holds more than
    // the file.
    std::vector<uint8_t> bytes;
    if (issue::TryReadEntry(dataFile, index, bytes) && bytes.size() > issue::kTextBlockBase + size) __builtin_trap();
    fuzz::RunStopping([&] { issue::ExtractEntry(dataFile, index); });
  }
  for (const issue::RequiredEntry& entry : issue::kRequiredEntries) {
    if (issue::FileExists(entry.name)) fuzz::RunStopping([&] { issue::DeleteFile(entry.name); });
  }
  static std::vector<uint8_t> textBuffer(issue::kTextBufferBytes);
  if (fuzz::RunStopping([] { issue::OpenIssueDataFile(); }) == 0) {
    for (const issue::TextSlot& slot : issue::TextSlots())
      fuzz::RunStopping(
          [&] { issue::ReadText(issue::dataFile, textBuffer, slot.entry->offset, slot.entry->byteCount); });
  }
  fuzz::CleanUp(firstFreeHandle);
  return 0;
}
