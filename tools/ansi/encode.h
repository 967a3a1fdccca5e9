#pragma once

#include <cstddef>
#include <string>

#include "screen.h"

namespace ansi {

// Turns a picture into the byte stream an ANSI viewer replays: reset,
// clear, home, then every row ended by CR LF, and a final reset.
std::string Encode(const Screen& screen);

// Brings the stream to exactly `size` bytes with sequences that change
// nothing on screen. Throws if the stream is already longer.
void PadTo(std::string& ansi, std::size_t size);

}  // namespace ansi
