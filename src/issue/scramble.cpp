#include "issue/scramble.h"

#include <array>

namespace issue {

void ScrambleBytes(std::span<uint8_t> bytes, uint8_t key) {
  for (uint8_t& byte : bytes) byte = Scramble(key, byte);
}

uint8_t DetectScrambleKey(std::span<const uint8_t> storedBlock) {
  constexpr uint8_t kCarriageReturn = 13;
  constexpr uint8_t kLineFeed = 10;
  // Under key K the pair CR LF is stored as (K - 13, K - 10): a byte and
  // the byte 3 above it, the first of which names the key. One pass over the block
  // counts the pairs for all 256 keys at once.
  std::array<uint32_t, 256> pairsUnderKey{};
  for (size_t i = 0; i + 1 < storedBlock.size(); ++i) {
    const uint8_t first = storedBlock[i];
    if (static_cast<uint8_t>(first + kCarriageReturn - kLineFeed) == storedBlock[i + 1]) {
      ++pairsUnderKey[static_cast<uint8_t>(first + kCarriageReturn)];
    }
  }
  uint8_t best = kScrambleKey;
  for (unsigned key = 0; key < 256; ++key) {
    if (pairsUnderKey[key] > pairsUnderKey[best]) best = static_cast<uint8_t>(key);
  }
  return best;
}

}  // namespace issue
