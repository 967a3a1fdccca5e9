#include "issue/data_file.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "issue/entry_name.h"
#include "issue/layout.h"
#include "issue/scramble.h"

namespace issue {

OpenDataFile dataFile;

namespace {

namespace files = platform::files;
namespace dos_error = platform::dos_error;

// An index outside its range stops with the run-time library's number for
// it (platform::kRangeCheckErrorCode); the stops' lines make their addresses.

// Each helper ends the program on the first failure, so callers go on only
// with a successful result. Handles are not closed on that path: the run-time
// error stop ends the process and leaves everything as it is. Every helper
// takes its caller's place, so that the stop names the failing call.
using platform::CodePlace;

void ReadExactly(files::Handle handle, void* buffer, uint32_t count, CodePlace where = CodePlace::Here()) {
  uint32_t done = 0;
  platform::StopOnDosError(files::Read(handle, buffer, count, done), where);
  if (done != count) platform::RunError(dos_error::kDiskRead, where);
}

void WriteExactly(files::Handle handle, const void* buffer, uint32_t count, CodePlace where = CodePlace::Here()) {
  uint32_t done = 0;
  platform::StopOnDosError(files::Write(handle, buffer, count, done), where);
  if (done != count) platform::RunError(dos_error::kDiskWrite, where);
}

uint32_t ReadUint32(files::Handle handle, CodePlace where = CodePlace::Here()) {
  std::array<uint8_t, 4> bytes;
  ReadExactly(handle, bytes.data(), bytes.size(), where);
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// Copies `size` bytes in whole buffers and one final part buffer, which is
// empty when size is a multiple of the buffer: one read and one write each.
void CopyBytes(files::Handle from, files::Handle to, uint32_t size, uint8_t* buffer) {
  for (uint32_t chunk = 0; chunk < size / kCopyBufferBytes; ++chunk) {
    ReadExactly(from, buffer, kCopyBufferBytes);
    WriteExactly(to, buffer, kCopyBufferBytes);
  }
  const uint32_t rest = size % kCopyBufferBytes;
  ReadExactly(from, buffer, rest);
  WriteExactly(to, buffer, rest);
}

// The key for the whole text block, from as much of it as the file holds.
uint8_t ChooseKeyFromWholeBlock(files::Handle handle) {
  uint32_t fileSize = 0, done = 0;  // a short file is no reason for a buffer of the whole block
  std::vector<uint8_t> block(files::Size(handle, fileSize) == 0 ? TextBlockBytesIn(fileSize) : kTextBlockBytes);
  platform::StopOnDosError(files::Seek(handle, kTextBlockBase));
  platform::StopOnDosError(files::Read(handle, block.data(), static_cast<uint32_t>(block.size()), done));
  block.resize(done);
  return ChooseScrambleKey(block);
}

}  // namespace

void OpenIssueDataFile() {
  platform::StopOnDosError(files::Open(kDataFileName, files::Access::Read, dataFile.handle));
  dataFile.scrambleKey = ChooseKeyFromWholeBlock(dataFile.handle);
}

void ExtractEntry(std::string_view fileName, uint8_t index) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kCopyBufferBytes]);
  if (!buffer) platform::RunError(dos_error::kHeapOverflow);

  files::Handle input = -1;
  platform::StopOnDosError(files::Open(fileName, files::Access::Read, input));
  platform::StopOnDosError(files::Seek(input, DirectoryEntryOffset(index)));
  std::array<uint8_t, kEntryNameBytes> nameField;
  ReadExactly(input, nameField.data(), nameField.size());
  const std::string name = EntryNameFromField(nameField);
  if (!IsEntryNameFor(index, name)) platform::RunError(dos_error::kPathNotFound);

  files::Handle output = -1;
  platform::StopOnDosError(files::Create(name, output));
  const uint32_t size = ReadUint32(input);
  const uint32_t end = ReadUint32(input);
  // A size beyond `end` wraps to a position past any real file, which the
  // first read then reports as a read past the end.
  platform::StopOnDosError(files::Seek(input, end - size));
  CopyBytes(input, output, size, buffer.get());

  platform::StopOnDosError(files::Close(input));
  platform::StopOnDosError(files::Close(output));
}

void ReadText(OpenDataFile& file, std::span<uint8_t> buffer, uint32_t relOffset, uint16_t byteCount) {
  if (byteCount > buffer.size()) platform::RunError(platform::kRangeCheckErrorCode);
  platform::StopOnDosError(files::Seek(file.handle, kTextBlockBase + relOffset));
  const std::span<uint8_t> text = buffer.first(byteCount);
  ReadExactly(file.handle, text.data(), byteCount);
  ScrambleBytes(text, file.scrambleKey);
}

bool FileExists(std::string_view name) { return files::IsPlainFile(name); }

void DeleteFile(std::string_view name) { platform::StopOnDosError(files::Delete(name)); }

bool TryReadEntry(std::string_view fileName, uint8_t index, std::vector<uint8_t>& bytes) {
  files::Handle input = -1;
  if (files::Open(fileName, files::Access::Read, input) != 0) return false;
  const auto readAll = [&](void* buffer, uint32_t count) {
    uint32_t done = 0;
    return files::Read(input, buffer, count, done) == 0 && done == count;
  };
  std::array<uint8_t, kEntryNameBytes + 8> field;
  uint32_t fileSize = 0;
  bool read = files::Size(input, fileSize) == 0 && files::Seek(input, DirectoryEntryOffset(index)) == 0 &&
              readAll(field.data(), field.size());
  if (read) {
    const std::span<const uint8_t, kEntryNameBytes> nameField(field.data(), kEntryNameBytes);
    const auto word = [&](size_t at) {
      const uint8_t* b = field.data() + kEntryNameBytes + at;
      return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    };
    const uint32_t size = word(0), end = word(4);
    // More bytes than the file holds cannot be read: found before anything
    // that large is allocated.
    read = IsEntryNameFor(index, EntryNameFromField(nameField)) && size <= end && end <= fileSize &&
           files::Seek(input, end - size) == 0;
    if (read) {
      bytes.resize(size);
      read = readAll(bytes.data(), size);
    }
  }
  return files::Close(input) == 0 && read;
}

}  // namespace issue
