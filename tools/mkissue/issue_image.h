// An issue data file in memory, as mkissue reads and inspects it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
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

// Which file a path led to when it was read, so that no output replaces it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

struct IssueImage {
  std::vector<uint8_t> bytes;
  std::vector<FileIdentity> sources;  // the file it was read from, if any
  bool hasHeader = false;             // our signature is there
  uint16_t version = 0;
  std::vector<DirectoryEntry> directory;  // as many as the header says,
                                          // else the seven the reader uses
};

uint32_t GetUint32(std::span<const uint8_t> bytes, size_t at);
uint16_t GetUint16(std::span<const uint8_t> bytes, size_t at);
void PutUint32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void PutUint16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);

// The most bytes an input of each kind can hold and still fit an issue.
inline constexpr size_t kMaxManifestBytes = size_t{1} << 20;
inline constexpr size_t kMaxTextSourceBytes = size_t{1} << 20;

// Reads a whole file of at most `limit` bytes. A directory, a file that
// cannot be opened and anything longer than `limit` (a device or a pipe
// that does not end among them) give an error naming the path and why.
// Pipes and devices are read as far as the limit; nothing waits for a
// writer that is not there.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t limit, std::string& error,
                                                  FileIdentity* identity = nullptr);

// Why `path` may not be written, or empty when it may: what is there must be
// a regular file of its own (not a directory, a link, a pipe or a device),
// and none of the files `keep` (what the run reads).
std::string OutputProblem(const std::filesystem::path& path, const std::vector<FileIdentity>& keep = {});

// Writes every byte to the open file `fd`, again after an interrupted
// write; false, with errno telling why, when a write fails.
bool WriteAllBytes(int fd, std::span<const uint8_t> bytes);

// Writes `bytes` as `path`: into a temporary made anew beside it (created
// exclusively, so no existing name or link is ever opened), synced, then
// renamed over it, so that neither a reader nor a crash ever sees half a
// file. Refused, with nothing written, when OutputProblem has a reason.
// Errors name `path` and why. The rename is then synced to the disk with the
// folder, or, for a writer of many files into one folder, left to one
// SyncFolder after the last.
enum class FolderSync { AfterTheRename, LeftToTheCaller };
bool WriteFileSafely(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error,
                     const std::vector<FileIdentity>& keep = {}, FolderSync folderSync = FolderSync::AfterTheRename);
// Makes the renames in `folder` last through a power cut: the folder's
// entries reach the disk too. False, with errno, when it cannot.
bool SyncFolder(const std::filesystem::path& folder);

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
