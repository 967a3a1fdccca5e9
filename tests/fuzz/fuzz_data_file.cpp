// The reader's operations on a hostile data file, one part of the file an
// input, so that each gets thousands of inputs a second: the first byte
// chooses the part, the rest is its bytes.
//   0: the file's head (header, directory, embedded files), the whole of a
//      file: every directory entry read into memory and extracted, and what
//      was extracted removed again;
//   1: the start of the text block at its fixed place (zeros before it):
//      the file opened for texts and every text of the catalogue read: a
//      text inside the file is read, one past its end stops. Whether a read
//      stops depends on the file's length alone, and the key chosen from
//      the block is fuzzed by fuzz_issue_image too, so the block is cut to
//      its first kLongestTextBlock bytes: a whole one takes the better part
//      of ten milliseconds an input.
// A run-time error stop is an answer, not a finding; a crash, a sanitizer
// report or a file written outside the directory is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "issue/catalogue.h"
#include "issue/data_file.h"
#include "issue/layout.h"

namespace {

constexpr size_t kLongestTextBlock = 16384;

const std::string& DataFileName() {
  static const std::string name(issue::kDataFileName);
  return name;
}

void WriteDataFile(std::span<const uint8_t> bytes, off_t at) {
  const int handle = open(DataFileName().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // The text block's file is as long as an issue's head and its block,
  // though only the block is written: the rest reads as zeros.
  if (at > 0 && ftruncate(handle, at) != 0) std::abort();
  fuzz::WriteAt(handle, bytes.data(), bytes.size(), at);
  close(handle);
}

void Entries(std::span<const uint8_t> head) {
  WriteDataFile(head, 0);
  for (uint8_t index = 0; index < 9; ++index) {
    // Reading an entry into memory never stops, and never holds more than
    // the file.
    std::vector<uint8_t> bytes;
    if (issue::TryReadEntry(DataFileName(), index, bytes) && bytes.size() > head.size()) std::abort();
    fuzz::RunStopping([&] { issue::ExtractEntry(DataFileName(), index); });
  }
  for (const issue::RequiredEntry& entry : issue::kRequiredEntries) {
    if (issue::FileExists(entry.name)) fuzz::RunStopping([&] { issue::DeleteFile(entry.name); });
  }
}

void Texts(std::span<const uint8_t> textBlock) {
  static std::vector<uint8_t> textBuffer(issue::kTextBufferBytes);
  WriteDataFile(textBlock, issue::kTextBlockBase);
  if (fuzz::RunStopping([] { issue::OpenIssueDataFile(); }) != 0) return;
  for (const issue::TextSlot& slot : issue::TextSlots()) {
    const int stop = fuzz::RunStopping(
        [&] { issue::ReadText(issue::dataFile, textBuffer, slot.entry->offset, slot.entry->byteCount); });
    const bool inFile = size_t{slot.entry->offset} + slot.entry->byteCount <= textBlock.size();
    if ((stop == 0) != inFile) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int firstFreeHandle = fuzz::EnterScratchDirectory();
  if (size == 0) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  if (data[0] % 2 == 0)
    Entries(bytes);
  else
    Texts(bytes.first(std::min(bytes.size(), kLongestTextBlock)));
  fuzz::CleanUp(firstFreeHandle);
  return 0;
}
