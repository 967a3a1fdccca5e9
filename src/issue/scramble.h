// The texts of the issue are stored scrambled byte by byte: a plain byte b
// is stored as (K - b) mod 256. The operation is its own inverse.
#pragma once

#include <cstdint>
#include <span>

namespace issue {

// The key every issue is built with unless mkissue is told otherwise.
inline constexpr uint8_t kScrambleKey = 0xC5;

inline constexpr uint8_t Scramble(uint8_t key, uint8_t byte) {
  return static_cast<uint8_t>(key - byte);
}

// Scrambles or unscrambles (the same thing) every byte in place.
void ScrambleBytes(std::span<uint8_t> bytes, uint8_t key);

// The key under which a stored text block holds the most carriage return +
// line feed pairs, since every text is lines ended that way. A tie keeps the
// built-in key, so a block without any line ends reads as before.
uint8_t DetectScrambleKey(std::span<const uint8_t> storedBlock);

}  // namespace issue
