#include "issue/scramble.h"

#include <array>

#include "issue/catalogue.h"

namespace issue {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

// Whether every article the block holds whole has, under `key`, the
// carriage returns the viewer cuts its lines at.
bool EveryTextHasItsLines(std::span<const uint8_t> storedBlock, uint8_t key) {
  const uint8_t storedReturn = Scramble(key, kCarriageReturn);
  for (const TextSlot& slot : TextSlots()) {
    const CatalogueEntry& entry = *slot.entry;
    if (entry.kind != EntryKind::Text || entry.offset + size_t{entry.byteCount} > storedBlock.size()) continue;
    uint32_t returns = 0;
    for (const uint8_t byte : storedBlock.subspan(entry.offset, entry.byteCount)) returns += byte == storedReturn;
    if (returns < uint32_t{entry.lineCount} + 1) return false;
  }
  return true;
}

// Under key K a CR LF pair is stored as K - 13 followed by K - 10, three
// higher: every such pair of stored bytes counts for the key it implies.
std::array<uint32_t, 256> LineEndPairsByKey(std::span<const uint8_t> storedBlock) {
  std::array<uint32_t, 256> pairs{};
  constexpr auto kStep = static_cast<uint8_t>(kCarriageReturn - kLineFeed);
  for (size_t i = 0; i + 1 < storedBlock.size(); ++i)
    if (storedBlock[i + 1] == static_cast<uint8_t>(storedBlock[i] + kStep))
      ++pairs[static_cast<uint8_t>(storedBlock[i] + kCarriageReturn)];
  return pairs;
}

}  // namespace

void ScrambleBytes(std::span<uint8_t> bytes, uint8_t key) {
  for (uint8_t& byte : bytes) byte = Scramble(key, byte);
}

uint8_t ChooseScrambleKey(std::span<const uint8_t> storedBlock) {
  if (EveryTextHasItsLines(storedBlock, kScrambleKey)) return kScrambleKey;
  const std::array<uint32_t, 256> pairs = LineEndPairsByKey(storedBlock);
  uint8_t best = kScrambleKey;
  for (unsigned key = 0; key < 256; ++key)
    if (pairs[key] > pairs[best]) best = static_cast<uint8_t>(key);
  return best;
}

}  // namespace issue
