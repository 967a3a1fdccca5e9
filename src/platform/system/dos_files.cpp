// The DOS file services on POSIX. DOS file names are blind to case, so a
// name that does not exist exactly is looked up again in the current
// directory without regard to case: the program asks for "zelto#3.cfg" and
// finds the "ZELTO#3.CFG" that the setup dialog wrote. Host errors come back
// as the DOS error numbers the program reports.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/run_error.h"

namespace platform::files {

namespace {

// DOS numbers beyond those the program names.
constexpr int kInvalidHandle = 6;
constexpr int kSeekError = 25;

int ErrorOfOpen(int hostError) {
  switch (hostError) {
    case ENOENT: return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos_error::kTooManyOpenFiles;
    default: return dos_error::kAccessDenied;
  }
}

int ErrorOfCreate(int hostError) {
  // A name that cannot be made, whatever the reason the host gives, is
  // "access denied" to DOS; only the path and handle errors differ.
  const int error = ErrorOfOpen(hostError);
  return error == dos_error::kFileNotFound ? dos_error::kPathNotFound : error;
}

int ErrorOfRead(int hostError) { return hostError == EBADF ? kInvalidHandle : dos_error::kDiskRead; }

int ErrorOfWrite(int hostError) {
  switch (hostError) {
    case EBADF: return kInvalidHandle;
    case EACCES:
    case EPERM: return dos_error::kAccessDenied;
    default: return dos_error::kDiskWrite;  // ENOSPC, EDQUOT, EFBIG, EIO
  }
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The name of an entry of the current directory that equals `name` without
// regard to case; of several, the first in byte order, so that the choice
// does not depend on the order the directory lists them in.
std::optional<std::string> FindIgnoringCase(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::nullopt;
  DIR* directory = opendir(".");
  if (directory == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(directory)) {
    const std::string_view candidate = entry->d_name;
    if (EqualIgnoringCase(candidate, name) && (!found || candidate < *found)) found = std::string(candidate);
  }
  closedir(directory);
  return found;
}

// A name as the host sees it; empty when the name cannot be a host name.
std::optional<std::string> HostName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(name);
}

// Runs `attempt` on the exact name and, if that names nothing, on the
// entry that matches without regard to case. Answers errno of the last try.
template <typename Attempt>
int WithNameLookup(std::string_view name, Attempt attempt) {
  const std::optional<std::string> exact = HostName(name);
  if (!exact) return ENOENT;
  if (attempt(*exact)) return 0;
  if (errno != ENOENT) return errno;
  const std::optional<std::string> other = FindIgnoringCase(*exact);
  if (!other || *other == *exact) return ENOENT;
  return attempt(*other) ? 0 : errno;
}

int OpenFlags(Access access) {
  switch (access) {
    case Access::Read: return O_RDONLY;
    // A file opened for writing is never reached through a link.
    case Access::Write: return O_WRONLY | O_NOFOLLOW;
    case Access::ReadWrite: break;
  }
  return O_RDWR | O_NOFOLLOW;
}

}  // namespace

int Open(std::string_view name, Access access, Handle& handle) {
  const int hostError = WithNameLookup(name, [&](const std::string& hostName) {
    handle = open(hostName.c_str(), OpenFlags(access) | O_CLOEXEC);
    if (handle < 0) return false;
    // The host opens a directory for reading; DOS refuses it.
    struct stat info;
    if (fstat(handle, &info) == 0 && S_ISDIR(info.st_mode)) {
      close(handle);
      handle = -1;
      errno = EISDIR;
      return false;
    }
    return true;
  });
  return hostError == 0 ? 0 : ErrorOfOpen(hostError);
}

namespace {

// Makes `hostName` anew in the current directory, where nothing of that
// name exists: O_EXCL with O_NOFOLLOW never writes through a link, not even
// one that appears after the name was looked at.
int CreateAnew(const std::string& hostName, Handle& handle) {
  handle = open(hostName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return handle >= 0 ? 0 : errno;
}

// Truncates an existing plain file that has no other name, opened without
// following a link and checked again once open; EEXIST when what is there is
// something else, which the caller then replaces.
int TruncateExisting(const std::string& hostName, Handle& handle) {
  handle = open(hostName.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return errno == ELOOP ? EEXIST : errno;
  struct stat info;
  if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
    close(handle);
    handle = -1;
    return EEXIST;
  }
  if (ftruncate(handle, 0) != 0 || fcntl(handle, F_SETFL, 0) != 0) {
    const int error = errno;
    close(handle);
    handle = -1;
    return error;
  }
  return 0;
}

// Other entries that equal `kept` without regard to case are the same file
// to DOS; a created file takes their place, so that a later open of any
// spelling finds what was written. Directories are left alone.
void RemoveOtherSpellings(const std::string& kept) {
  std::vector<std::string> others;
  if (DIR* directory = opendir(".")) {
    while (const dirent* entry = readdir(directory)) {
      const std::string_view candidate = entry->d_name;
      if (candidate != kept && EqualIgnoringCase(candidate, kept)) others.emplace_back(candidate);
    }
    closedir(directory);
  }
  struct stat info;
  for (const std::string& other : others)
    if (lstat(other.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) unlink(other.c_str());
}

}  // namespace

int Create(std::string_view name, Handle& handle) {
  const std::optional<std::string> exact = HostName(name);
  if (!exact || exact->find('/') != std::string::npos) return dos_error::kPathNotFound;
  // An existing file under another case is the same file to DOS.
  std::string target = *exact;
  struct stat info;
  if (lstat(exact->c_str(), &info) != 0 && errno == ENOENT) {
    if (std::optional<std::string> other = FindIgnoringCase(*exact)) target = *other;
  }
  // Nothing is ever written through a name that leads elsewhere: a symbolic
  // link, a second hard link to a file, a pipe or a device under the name is
  // removed and a plain file made in its place. A plain file of its own is
  // truncated as DOS does, so a read-only one still refuses.
  int hostError = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    hostError = CreateAnew(target, handle);
    if (hostError != EEXIST) break;
    hostError = TruncateExisting(target, handle);
    if (hostError != EEXIST) break;
    if (lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return dos_error::kAccessDenied;
    if (unlink(target.c_str()) != 0 && errno != ENOENT) return ErrorOfCreate(errno);
  }
  if (hostError == EEXIST) return dos_error::kAccessDenied;
  if (hostError != 0) return ErrorOfCreate(hostError);
  RemoveOtherSpellings(target);
  return 0;
}

int Read(Handle handle, void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const ssize_t got = read(handle, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ErrorOfRead(errno);
    if (got == 0) break;  // end of file: DOS answers success with fewer bytes
    done += static_cast<uint32_t>(got);
  }
  return 0;
}

int Write(Handle handle, const void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    const ssize_t put = write(handle, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return ErrorOfWrite(errno);
    if (put == 0) return dos_error::kDiskWrite;
    done += static_cast<uint32_t>(put);
  }
  return 0;
}

int Seek(Handle handle, uint32_t position) {
  if (lseek(handle, static_cast<off_t>(position), SEEK_SET) >= 0) return 0;
  return errno == EBADF ? kInvalidHandle : kSeekError;
}

int Size(Handle handle, uint32_t& size) {
  struct stat info;
  if (fstat(handle, &info) != 0) return kInvalidHandle;
  const auto limit = std::numeric_limits<uint32_t>::max();
  size = info.st_size > static_cast<off_t>(limit) ? limit : static_cast<uint32_t>(info.st_size);
  return 0;
}

int Close(Handle handle) { return close(handle) == 0 ? 0 : kInvalidHandle; }

int Delete(std::string_view name) {
  const int hostError = WithNameLookup(name, [](const std::string& hostName) { return unlink(hostName.c_str()) == 0; });
  switch (hostError) {
    case 0: return 0;
    case ENOENT: return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return dos_error::kPathNotFound;
    default: return dos_error::kAccessDenied;  // a directory, a read-only place
  }
}

bool IsPlainFile(std::string_view name) {
  struct stat info;
  const int hostError =
      WithNameLookup(name, [&](const std::string& hostName) { return stat(hostName.c_str(), &info) == 0; });
  return hostError == 0 && S_ISREG(info.st_mode);
}

}  // namespace platform::files
