// An issue data file in memory, as mkissue reads and inspects it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "issue/catalogue.h"

namespace mkissue {

struct DirectoryEntry {
  std::string field;  // the 12 stored bytes
  std::string name;   // the name used on disk
  uint32_t size;
  uint32_t end;
};

struct IssueImage {
  std::vector<uint8_t> bytes;
  bool hasHeader = false;  // our signature is there
  uint16_t version = 0;
  std::vector<DirectoryEntry> directory;  // as many as the header says,
                                          // else the seven the reader uses
};

uint32_t GetUint32(std::span<const uint8_t> bytes, size_t at);
uint16_t GetUint16(std::span<const uint8_t> bytes, size_t at);
void PutUint32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void PutUint16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string& error);
// Writes beside the target, then renames over it: a reader never sees half
// a file, and a link at the target is replaced, not followed. `write` makes
// the file at the temporary path it is given.
bool WriteAtomically(const std::filesystem::path& path,
                     const std::function<bool(const std::filesystem::path& temporary)>& write, std::string& error);
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);

// Reads the header and directory; an error only when the file cannot be
// read or is too short to hold its directory.
std::optional<IssueImage> LoadIssueImage(const std::filesystem::path& path, std::string& error);
// The same for bytes already read; `name` is the file's name in the error.
std::optional<IssueImage> ParseIssueImage(std::vector<uint8_t> bytes, const std::string& name, std::string& error);

// The stored text block: what the file holds from its fixed place on, at
// most the block's length.
std::span<const uint8_t> StoredTextBlock(const IssueImage& image);

// A text's slot unscrambled under `key`; shorter when the file ends early.
std::vector<uint8_t> PlainSlot(const IssueImage& image, const issue::CatalogueEntry& entry, uint8_t key);

// An embedded file's bytes; nothing when its entry points outside the file.
std::optional<std::span<const uint8_t>> EntryBytes(const IssueImage& image, const DirectoryEntry& entry);

}  // namespace mkissue
