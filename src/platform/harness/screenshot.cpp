// The screenshot key's file: the next free zeltoNNNN.png in the current
// directory, made without following or replacing anything, and its PNG.
#include "platform/harness/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

constexpr int kMaxShots = 9999;

std::string ShotName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "zelto%04d.png", number);
  return name;
}

}  // namespace

std::string WriteScreenshot(const Frame& frame) {
  for (int number = 1; number <= kMaxShots; ++number) {
    const std::string name = ShotName(number);
    // O_EXCL with O_CREAT fails on any existing name, links included.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
      ::close(fd);
      ::unlink(name.c_str());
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
    std::fprintf(stderr, "zelto: screenshot %s\n", name.c_str());
  }
}

}  // namespace platform
