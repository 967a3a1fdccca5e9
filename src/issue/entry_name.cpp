#include "issue/entry_name.h"

namespace issue {

std::string EntryNameFromField(std::span<const uint8_t, kEntryNameBytes> field) {
  size_t length = field.size();
  while (length > 0 && field[length - 1] == ' ') --length;
  return std::string(field.begin(), field.begin() + length);
}

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace issue
