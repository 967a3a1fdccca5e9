// Names of embedded files, as stored in the directory and as used on disk.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "issue/layout.h"

namespace issue {

// The name used on disk: the 12 characters of the field without its
// trailing blanks.
std::string EntryNameFromField(std::span<const uint8_t, kEntryNameBytes> field);

// An extracted file must land in the current directory and nowhere else:
// the name may not be empty, may not hold a path separator ('/' or '\') or a
// NUL, and may not be "." or "..".
bool IsSafeEntryName(std::string_view name);

}  // namespace issue
