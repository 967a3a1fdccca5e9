#include "issue/entry_name.h"

#include <algorithm>
#include <cstdio>

namespace issue {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string EntryNameFromField(std::span<const uint8_t, kEntryNameBytes> field) {
  size_t length = field.size();
  while (length > 0 && field[length - 1] == ' ') --length;
  return std::string(field.begin(), field.begin() + length);
}

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool IsEntryNameFor(uint32_t index, std::string_view name) {
  if (index < kRequiredEntries.size()) return SameNameIgnoringCase(name, kRequiredEntries[index].name);
  return IsSafeEntryName(name) && !SameNameIgnoringCase(name, kDataFileName);
}

std::string EscapedName(std::string_view name) {
  std::string shown;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    }
  }
  return shown;
}

}  // namespace issue
