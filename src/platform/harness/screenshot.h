// The screenshot key of the window: what the display shows, as a PNG at the
// mode's own size, in the current directory.
#pragma once

#include <cstdio>
#include <string>

#include "platform/harness/capture.h"

namespace platform {

// The files the window's keys write are zelto0001 ... zelto9999 with an
// ending (".png"); a new file of such a name is made only when no file of
// the name exists in any form (a file, a directory, a link, even one that
// points nowhere), so nothing is replaced and no link is followed.
inline constexpr int kMaxNumbered = 9999;
std::string NumberedName(int number, const char* extension);
// Creates `name` for writing in that way; null when it cannot (errno
// EEXIST: the name is taken).
std::FILE* CreateNewFile(const std::string& name);

// Writes the frame as "zelto0001.png", or the first of "zelto0002.png" ...
// "zelto9999.png" whose name is free. A name that exists in any form (a
// file, a directory, a link, even one that points nowhere) is never opened,
// so nothing is replaced and no link is followed. Returns the name written,
// or an empty string when no name was free or the write failed.
std::string WriteScreenshot(const Frame& frame);

// The screenshot key of a host: the frame it shows (or, before it showed
// one, the display now) written by WriteScreenshot, its name said on
// standard error.
void TakeScreenshot(const Frame& shown);

}  // namespace platform
