// The texts of the issue are stored scrambled byte by byte: a plain byte b
// is stored as (K - b) mod 256. The operation is its own inverse.
#pragma once

#include <cstdint>
#include <span>

namespace issue {

// The key every issue is built with unless mkissue is told otherwise.
inline constexpr uint8_t kScrambleKey = 0xC5;

inline constexpr uint8_t Scramble(uint8_t key, uint8_t byte) { return static_cast<uint8_t>(key - byte); }

// Scrambles or unscrambles (the same thing) every byte in place.
void ScrambleBytes(std::span<uint8_t> bytes, uint8_t key);

// The key a stored text block is read with, chosen once for the whole
// issue. An article of the catalogue that the block holds whole has its
// lines under a key when the lines the viewer cuts from it (the header line
// and lineCount more) each end, under that key, in a carriage return with a
// line feed after it (a text-mode screen has no lines to count). The
// built-in key is kept unless another key gives more articles their lines;
// among the keys that give the most, the one under which the block holds the
// most CR LF pairs (the lowest on a tie). The reader and every mkissue
// command read texts with this key, and mkissue build refuses a key that it
// does not give back.
uint8_t ChooseScrambleKey(std::span<const uint8_t> storedBlock);

}  // namespace issue
