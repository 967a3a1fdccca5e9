// Where the program is installed: the data a package puts beside it.
#include <filesystem>
#include <system_error>

#include "platform/process.h"

namespace platform {

std::optional<std::string> InstalledDataFile(std::string_view name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const fs::path file = (program.parent_path() / ".." / "share" / "zelto" / fs::path(name)).lexically_normal();
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  return file.string();
}

}  // namespace platform
