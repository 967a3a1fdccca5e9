/*
 * Turns the bytes of an issue file into an IssueImage and hands out views or plain copies of its
 * parts, and reads and writes files so that a failure does not leave a half-written result under
 * the final name. LoadIssueImage passes ReadWholeFile's bytes to ParseIssueImage, which lists the
 * directory without judging its ranges; EntryBytes tests an entry's range when its bytes are asked
 * for. The identity taken while reading goes into the image's sources, and callers pass those to
 * OutputProblem and WriteFileSafely so that an input is not overwritten. Spans handed out point
 * into the image's bytes and are good only as long as these stay in place.
 */
#include "issue_image.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "issue/entry_name.h"
#include "issue/layout.h"
#include "issue/scramble.h"
#include "temporaries.h"

namespace mkissue {

// Little-endian: 78h 56h 34h 12h gives 12345678h. Nothing here checks bounds, so the caller must
// know that four bytes are there. Each byte is widened before its shift, as a plain int would
// overflow into its sign at 24 bits.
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

namespace {

std::string Reason(const std::filesystem::path& path, const std::string& what, int error) {
  return path.string() + ": " + what + ": " + std::strerror(error);
}

// Owns one descriptor and closes it once; -1 means that it owns none. It cannot be copied, since
// two owners would close the same number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t limit, std::string& error,
                                                  FileIdentity* identity) {
  // Opened without waiting: a pipe without a writer must not hang the open.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    error = Reason(path, "cannot be read", errno);
    return std::nullopt;
  }
  struct stat info;
  if (::fstat(file.get(), &info) != 0) {
    error = Reason(path, "cannot be read", errno);
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    error = path.string() + ": is a directory";
    return std::nullopt;
  }
  // The limit itself is still allowed; only a byte more is too long.
  const auto tooLong = [&] {
    error = path.string() + ": more than " + std::to_string(limit) + " bytes, too long for an input of its kind";
    return std::nullopt;
  };
  // Refuses a large file before any memory is taken for it. The file may still grow while it is
  // read, and a pipe has no size to go by, so the count is tested again below.
  if (S_ISREG(info.st_mode) && static_cast<uintmax_t>(info.st_size) > limit) return tooLong();
  // From here reads must wait: with O_NONBLOCK left on, a pipe whose writer is slow would fail
  // with EAGAIN instead of delivering its bytes.
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = Reason(path, "cannot be read", errno);
    return std::nullopt;
  }
  // Taken from the open descriptor, not the path, so it names the very file being read even if the
  // path is changed meanwhile.
  if (identity != nullptr) *identity = {info.st_dev, info.st_ino};
  // One byte more than the file's size: a file of 100 bytes gets 101, so the read that finds the
  // end still has room and the buffer need not grow.
  std::vector<uint8_t> bytes(S_ISREG(info.st_mode) ? static_cast<size_t>(info.st_size) + 1 : size_t{65536});
  size_t filled = 0;
  for (;;) {
    // A full buffer must grow before the next read, since a read of zero bytes returns 0 and would
    // pass for the end of the file.
    if (filled == bytes.size()) {
      if (filled > limit) return tooLong();
      // Capped one byte past the limit, enough to notice an input that is too long. With a limit
      // of 100000, 65536 grows to 100001, not to 131072.
      bytes.resize(std::min(bytes.size() * 2, limit + 1));
    }
    const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = Reason(path, "cannot be read", errno);
      return std::nullopt;
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  if (filled > limit) return tooLong();
  bytes.resize(filled);
  return bytes;
}

std::optional<IssueImage> LoadIssueImage(const std::filesystem::path& path, std::string& error) {
  FileIdentity identity;
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path, issue::kDataFileBytes, error, &identity);
  if (!bytes) return std::nullopt;
  std::optional<IssueImage> image = ParseIssueImage(std::move(*bytes), path.string(), error);
  if (image) image->sources = {identity};
  return image;
}

std::optional<IssueImage> ParseIssueImage(std::vector<uint8_t> bytes, const std::string& name, std::string& error) {
  IssueImage image;
  image.bytes = std::move(bytes);
  const std::vector<uint8_t>& data = image.bytes;
  // Without the signature the file is taken to hold just the required entries; with it, the header
  // gives the count.
  size_t entries = issue::kRequiredEntries.size();
  if (data.size() >= issue::kHeaderBytes &&
      std::equal(issue::kHeaderSignature.begin(), issue::kHeaderSignature.end(), data.begin())) {
    image.hasHeader = true;
    image.version = GetUint16(data, issue::kHeaderVersionField);
    entries = GetUint16(data, issue::kHeaderEntryCountField);
  }
  // The offset of the entry after the last is where the directory ends, so this one test covers
  // every read in the loop below.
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

// Cut short when the image ends inside the block, and empty when it ends before it.
std::span<const uint8_t> StoredTextBlock(const IssueImage& image) {
  const std::span<const uint8_t> all = image.bytes;
  if (all.size() <= issue::kTextBlockBase) return {};
  return all.subspan(issue::kTextBlockBase,
                     std::min<size_t>(issue::kTextBlockBytes, all.size() - issue::kTextBlockBase));
}

// Unscrambles a copy, so the image keeps its stored bytes. The result is shorter than byteCount,
// or empty, when the image ends early.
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
  // An entry is stored by its end: size 100 and end 500 mean bytes 400 to 499. Size is compared
  // with end first, because the unsigned subtraction below would wrap. An entry of size 0 gives an
  // empty span, not nullopt.
  if (entry.size > entry.end || entry.end > image.bytes.size()) return std::nullopt;
  return std::span<const uint8_t>(image.bytes).subspan(entry.end - entry.size, entry.size);
}

// An empty answer means that the path may be written. lstat looks at a link itself, not at what it
// points to.
std::string OutputProblem(const std::filesystem::path& path, const std::vector<FileIdentity>& keep) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return {};
    return Reason(path, "cannot be written", errno);
  }
  if (S_ISDIR(info.st_mode)) return path.string() + ": is a directory";
  if (S_ISLNK(info.st_mode)) return path.string() + ": is a symbolic link, neither followed nor replaced";
  if (!S_ISREG(info.st_mode)) return path.string() + ": is not a regular file (a pipe or a device?), not written";
  // Device and inode are compared rather than names, so another spelling or a hard link of an
  // input is caught too.
  for (const FileIdentity& read : keep)
    if (read.device == info.st_dev && read.inode == info.st_ino)
      return path.string() + ": is a file this run reads, not written over";
  return {};
}

// A write may take only part of the bytes, so the loop goes on from where it stopped. On failure
// errno is left for the caller's message.
bool WriteAllBytes(int fd, std::span<const uint8_t> bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

bool SyncFolder(const std::filesystem::path& folder) {
  Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  // Some file systems cannot sync a folder; that is no reason to fail.
  return ::fsync(fd.get()) == 0 || errno == EINVAL || errno == EROFS;
}

bool WriteFileSafely(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error,
                     const std::vector<FileIdentity>& keep, FolderSync folderSync) {
  if (error = OutputProblem(path, keep); !error.empty()) return false;
  // A name of our own choosing, made with O_EXCL: nothing of that name, not
  // even a link, is opened.
  const std::filesystem::path folder = path.parent_path();
  // Made in the target's own folder, as rename cannot cross file systems. mkostemp replaces the
  // X's in this string, which from then on holds the real name.
  std::string temporary =
      (folder.empty() ? std::filesystem::path(".mkissue-XXXXXX") : folder / ".mkissue-XXXXXX").string();
  // Held until Temporary has been given the name, so that creating the file and registering it are
  // not split by a signal.
  std::optional<SignalsHeld> held(std::in_place);
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) {
    error = Reason(path, "cannot be written", errno);
    return false;
  }
  Temporary removedOnSignal(temporary, Temporary::Kind::File);
  held.reset();
  // The code comes in as an argument because unlink may change errno.
  const auto fail = [&](int code) {
    error = Reason(path, "cannot be written", code);
    ::unlink(temporary.c_str());
    return false;
  };
  // mkostemp makes the file private. A file replaced keeps its mode (and,
  // where the run may give it, its owner and group); a new one gets the
  // usual mode.
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
      (void)!::fchown(file.get(), existing.st_uid, existing.st_gid);
    // After fchown, which can clear the set-user and set-group bits.
    if (::fchmod(file.get(), existing.st_mode & 07777) != 0) return fail(errno);
  } else {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives the
    // new file mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(file.get(), 0666 & ~mask) != 0) return fail(errno);
  }
  // The bytes reach the disk before the name does: a crash leaves the old
  // file or the new one, never an empty one.
  if (!WriteAllBytes(file.get(), bytes) || ::fsync(file.get()) != 0) return fail(errno);
  // Closed by hand because close can still report a failed write; release keeps the destructor
  // from closing it again.
  if (::close(file.release()) != 0) return fail(errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    error = code == EISDIR ? path.string() + ": is a directory" : Reason(path, "cannot be written", code);
    return false;
  }
  // After the rename the temporary name no longer exists, so there is nothing left to remove.
  removedOnSignal.LetGo();
  // A failure here returns false although the new file is already in place. A caller that passes
  // LeftToTheCaller must sync the folder itself, as ExportIssue does once after its last file.
  if (folderSync == FolderSync::AfterTheRename && !SyncFolder(folder)) {
    error = Reason(path, "written, but its folder cannot be synced", errno);
    return false;
  }
  return true;
}

}  // namespace mkissue
