// The screenshot key's file: the next free zeltoNNNN.png in the current
// directory, made without following or replacing anything, and its PNG.
#include "platform/harness/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {

std::string NumberedName(int number, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "zelto%04d%s", number, extension);
  return name;
}

std::FILE* CreateNewFile(const std::string& name) {
  // O_EXCL with O_CREAT fails on any existing name, links included.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(name.c_str());
    errno = ENOMEM;
  }
  return file;
}

std::string WriteScreenshot(const Frame& frame) {
  for (int number = 1; number <= kMaxNumbered; ++number) {
    const std::string name = NumberedName(number, ".png");
    std::FILE* file = CreateNewFile(name);
    if (!file) {
      if (errno == EEXIST) continue;
      return {};
    }
    const bool written = WritePng(file, frame);
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return name;
    ::unlink(name.c_str());
    return {};
  }
  return {};
}

void TakeScreenshot(const Frame& shown) {
  Frame frame = shown;
  if (frame.width == 0) ComposeFrame(frame);
  const std::string name = WriteScreenshot(frame);
  if (name.empty()) {
    std::fprintf(stderr, "zelto: no screenshot written\n");
  } else {
    // In full: the reader may run in a folder the user never chose (the
    // hidden one zelto-launch keeps).
    std::error_code failed;
    const std::filesystem::path folder = std::filesystem::current_path(failed);
    std::fprintf(stderr, "zelto: screenshot %s\n", (failed ? name : (folder / name).string()).c_str());
  }
}

}  // namespace platform
