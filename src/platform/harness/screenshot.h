// The screenshot key of the window: what the display shows, as a PNG at the
// mode's own size, in the current directory.
#pragma once

#include <string>

#include "platform/harness/capture.h"

namespace platform {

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
