// The kit's LoadModule: the module file read whole through the DOS file
// services, which find names without regard to case and never leave the
// current directory, and handed to the sound device.
#include <string>
#include <vector>

#include "platform/machine/machine.h"

namespace platform::audio {

Result LoadModule(std::string_view fileName) {
  const auto unreadable = [&](int error) {
    return Result{Failure::FileUnreadable, std::string(fileName) + ", DOS error " + std::to_string(error)};
  };
  files::Handle handle = -1;
  if (const int error = files::Open(fileName, files::Access::Read, handle)) return unreadable(error);
  std::vector<uint8_t> bytes;
  uint32_t size = 0, done = 0;
  int error = files::Size(handle, size);
  if (!error) {
    bytes.resize(size);
    error = files::Read(handle, bytes.data(), size, done);
    if (!error && done != size) error = dos_error::kDiskRead;
  }
  files::Close(handle);
  if (error) return unreadable(error);
  return LoadModuleBytes(fileName, bytes);
}

Result LoadModule(std::string_view name, const std::vector<uint8_t>& bytes) { return LoadModuleBytes(name, bytes); }

}  // namespace platform::audio
