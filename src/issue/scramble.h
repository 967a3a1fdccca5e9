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
// issue: the built-in key when every text of the catalogue that the block
// holds whole has, under it, the carriage returns its lines need (the
// header line and lineCount more; a text-mode screen needs none);
// otherwise the key under which the block holds the most CR LF pairs (the
// built-in key, then the lowest, on a tie). The reader and every mkissue
// command read texts with this key, and mkissue build refuses a key that
// it does not give back.
uint8_t ChooseScrambleKey(std::span<const uint8_t> storedBlock);

}  // namespace issue
