// Names of embedded files, as stored in the directory and as used on disk.
#pragma once

#include <cstdint>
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
// control byte (below 20h, NUL and ESC among them), and may not be "." or
// "..".
bool IsSafeEntryName(std::string_view name);

// DOS names are blind to case: ASCII letters compare equal in either case.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Whether directory entry `index` may carry `name`: each entry the reader
// uses carries its fixed name (in any case), since its user opens and
// deletes the file under that name; any other entry a safe name that is
// not the data file's own.
bool IsEntryNameFor(uint32_t index, std::string_view name);

// A name as tools print it: printable ASCII as it is, a backslash as "\\",
// every other byte as "\xHH", so that no name can send a control sequence
// to a terminal.
std::string EscapedName(std::string_view name);

}  // namespace issue
