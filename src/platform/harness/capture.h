// Shots and dumps of what the display shows.
#pragma once

#include <cstdio>
#include <string>

#include "platform/embed.h"

namespace platform {

// A frame as a PNG into an open file (WritePng of a path is in embed.h).
bool WritePng(std::FILE* file, const Frame& frame);
// The raw display state (the layout is in capture.cpp).
bool WriteDump(const std::string& path);

}  // namespace platform
