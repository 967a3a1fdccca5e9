// Shots and dumps of what the display shows.
#pragma once

#include <cstdio>
#include <string>

#include "platform/embed.h"

namespace platform {

// The PNG writers of a frame are in embed.h.
// The raw display state (the layout is in capture.cpp).
bool WriteDump(const std::string& path);

}  // namespace platform
