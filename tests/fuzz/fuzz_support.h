// What the fuzz targets share: a scratch directory made the current one
// (the reader's files live there), a run-time error stop and a process end
// (the sound kit's error stop ends the process) that throw instead, and handles that a stop left open closed
// again, so that millions of runs do not run out of them.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/machine/machine.h"

namespace fuzz {

struct RunErrorStop {
  int code;
};

[[noreturn]] inline void ThrowRunError(int code) { throw RunErrorStop{code}; }

// A process end, answered like a run-time error stop of number 1000 + code.
inline constexpr int kProcessEnd = 1000;
[[noreturn]] inline void ThrowProcessEnd(int code) { throw RunErrorStop{kProcessEnd + code}; }

// Where the scratch directory goes: in memory (/dev/shm) where the system
// has it, since the targets write and remove files at every input and a
// disk's file system makes that the better part of an input's time;
// otherwise the temporary directory.
inline std::filesystem::path ScratchParent() {
  std::error_code ignored;
  const std::filesystem::path memory = "/dev/shm";
  if (std::filesystem::is_directory(memory, ignored) && access(memory.c_str(), W_OK | X_OK) == 0) return memory;
  return std::filesystem::temp_directory_path();
}

// Makes a fresh directory the current one, once per process, and returns
// the first file descriptor a run may leave open.
inline int EnterScratchDirectory() {
  static const int firstFreeHandle = [] {
    static const std::filesystem::path parent = ScratchParent();
    static std::string pattern = (parent / "zelto-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::current_path(pattern);
    // What the code under test makes in the temporary directory (mkissue's
    // private copies of pictures) goes there too, in memory.
    setenv("TMPDIR", pattern.c_str(), 1);
    // libFuzzer ends through exit(): the directory goes with the process.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::current_path(parent, ignored);
      std::filesystem::remove_all(pattern, ignored);
    });
    platform::runErrorStop = ThrowRunError;
    platform::processEndStop = ThrowProcessEnd;
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(probe);
    return probe;
  }();
  return firstFreeHandle;
}

// Runs `operation`, which may end in a run-time error stop; answers the
// error number, 0 when there was none.
inline int RunStopping(const std::function<void()>& operation) {
  try {
    operation();
    return 0;
  } catch (const RunErrorStop& stop) {
    return stop.code;
  }
}

// Closes whatever a stopped operation left open and empties the directory.
inline void CleanUp(int firstFreeHandle) {
  for (int handle = firstFreeHandle; handle < firstFreeHandle + 64; ++handle) close(handle);
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
}

inline void WriteAt(int handle, const uint8_t* bytes, size_t count, off_t at) {
  while (count > 0) {
    const ssize_t put = pwrite(handle, bytes, count, at);
    if (put <= 0) std::abort();
    bytes += put;
    count -= static_cast<size_t>(put);
    at += put;
  }
}

}  // namespace fuzz
