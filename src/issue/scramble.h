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

// False only when the stored bytes are the article text of the catalogue
// at relOffset and, unscrambled under `key`, hold fewer carriage returns
// than the viewer needs (the header line and lineCount more).
bool TextFitsCatalogue(std::span<const uint8_t> storedText, uint32_t relOffset, uint8_t key);

// The key the stored text block is read with: the built-in key, unless
// most article texts of the catalogue do not fit under it (see
// TextFitsCatalogue) and another key fits every one of them. Of several
// such keys, the one under which the most bytes read as text wins (the
// lowest on a tie). Texts the block does not hold whole are left out.
uint8_t ChooseScrambleKey(std::span<const uint8_t> storedBlock);

}  // namespace issue
