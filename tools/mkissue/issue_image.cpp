#include "issue_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "issue/entry_name.h"
#include "issue/layout.h"
#include "issue/scramble.h"

namespace mkissue {

uint32_t GetUint32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

uint16_t GetUint16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

void PutUint32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutUint16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path.string() + ": cannot be read: " + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) {
    error = path.string() + ": read error";
    return std::nullopt;
  }
  return bytes;
}

std::optional<IssueImage> LoadIssueImage(const std::filesystem::path& path, std::string& error) {
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, error);
  if (!bytes) return std::nullopt;
  return ParseIssueImage(std::move(*bytes), path.string(), error);
}

std::optional<IssueImage> ParseIssueImage(std::vector<uint8_t> bytes, const std::string& name, std::string& error) {
  IssueImage image;
  image.bytes = std::move(bytes);
  const std::vector<uint8_t>& data = image.bytes;
  size_t entries = issue::kRequiredEntries.size();
  if (data.size() >= issue::kHeaderBytes &&
      std::equal(issue::kHeaderSignature.begin(), issue::kHeaderSignature.end(), data.begin())) {
    image.hasHeader = true;
    image.version = GetUint16(data, issue::kHeaderVersionField);
    entries = GetUint16(data, issue::kHeaderEntryCountField);
  }
  if (data.size() < issue::DirectoryEntryOffset(static_cast<uint32_t>(entries))) {
    error = name + ": " + std::to_string(data.size()) + " bytes, too short for a directory of " +
            std::to_string(entries) + " entries";
    return std::nullopt;
  }
  for (size_t n = 0; n < entries; ++n) {
    const size_t at = issue::DirectoryEntryOffset(static_cast<uint32_t>(n));
    DirectoryEntry entry;
    entry.field.assign(data.begin() + at, data.begin() + at + issue::kEntryNameBytes);
    entry.name = issue::EntryNameFromField(
        std::span<const uint8_t, issue::kEntryNameBytes>(data.begin() + at, issue::kEntryNameBytes));
    entry.size = GetUint32(data, at + issue::kEntrySizeField);
    entry.end = GetUint32(data, at + issue::kEntryEndField);
    image.directory.push_back(entry);
  }
  return image;
}

std::span<const uint8_t> StoredTextBlock(const IssueImage& image) {
  const std::span<const uint8_t> all = image.bytes;
  if (all.size() <= issue::kTextBlockBase) return {};
  return all.subspan(issue::kTextBlockBase,
                     std::min<size_t>(issue::kTextBlockBytes, all.size() - issue::kTextBlockBase));
}

std::vector<uint8_t> PlainSlot(const IssueImage& image, const issue::CatalogueEntry& entry, uint8_t key) {
  const std::span<const uint8_t> block = StoredTextBlock(image);
  if (entry.offset >= block.size()) return {};
  const std::span<const uint8_t> stored =
      block.subspan(entry.offset, std::min<size_t>(entry.byteCount, block.size() - entry.offset));
  std::vector<uint8_t> plain(stored.begin(), stored.end());
  issue::ScrambleBytes(plain, key);
  return plain;
}

std::optional<std::span<const uint8_t>> EntryBytes(const IssueImage& image, const DirectoryEntry& entry) {
  if (entry.size > entry.end || entry.end > image.bytes.size()) return std::nullopt;
  return std::span<const uint8_t>(image.bytes).subspan(entry.end - entry.size, entry.size);
}

bool WriteAtomically(const std::filesystem::path& path,
                     const std::function<bool(const std::filesystem::path& temporary)>& write, std::string& error) {
  const std::filesystem::path temporary = path.string() + ".part";
  std::error_code code;
  if (!write(temporary)) {
    error = temporary.string() + ": cannot be written";
    std::filesystem::remove(temporary, code);
    return false;
  }
  std::filesystem::rename(temporary, path, code);
  if (code) {
    error = path.string() + ": " + code.message();
    std::filesystem::remove(temporary, code);
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
  return WriteAtomically(
      path,
      [&bytes](const std::filesystem::path& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return bool(out.flush());
      },
      error);
}

}  // namespace mkissue
