#include "issue/scramble.h"

#include <algorithm>
#include <array>

#include "issue/catalogue.h"

namespace issue {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
// Under any key a stored line feed is three above the stored carriage
// return before it.
constexpr auto kLineFeedStep = static_cast<uint8_t>(kCarriageReturn - kLineFeed);

using KeyCounts = std::array<uint32_t, 256>;

// The key under which stored byte `byte` reads as a carriage return.
constexpr uint8_t KeyReadingReturn(uint8_t byte) { return static_cast<uint8_t>(byte + kCarriageReturn); }

// Adds 1 for every key under which `text` holds the lines the viewer cuts
// from it (`lines`: the header line and lineCount more), each ended by a
// carriage return with a line feed after it (or by a carriage return that
// is the text's last byte). Under a wrong key some other letter reads as a
// carriage return, and the letter after it is seldom the one that reads as
// a line feed.
void CountTextWithItsLines(std::span<const uint8_t> text, uint32_t lines, KeyCounts& whole) {
  std::array<uint32_t, 256> returns{};  // by stored byte: how many seen, up to `lines`
  std::array<bool, 256> broken{};       // by stored byte: one of those had no line feed after it
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = text[i];
    if (returns[byte] == lines) continue;
    ++returns[byte];
    if (i + 1 < text.size() && text[i + 1] != static_cast<uint8_t>(byte + kLineFeedStep)) broken[byte] = true;
  }
  for (unsigned byte = 0; byte < 256; ++byte)
    if (returns[byte] == lines && !broken[byte]) ++whole[KeyReadingReturn(static_cast<uint8_t>(byte))];
}

// For every key, how many articles the block holds whole with their lines.
KeyCounts TextsWithTheirLinesByKey(std::span<const uint8_t> storedBlock) {
  KeyCounts whole{};
  for (const TextSlot& slot : TextSlots()) {
    const CatalogueEntry& entry = *slot.entry;
    if (entry.kind != EntryKind::Text || entry.offset + size_t{entry.byteCount} > storedBlock.size()) continue;
    CountTextWithItsLines(storedBlock.subspan(entry.offset, entry.byteCount), uint32_t{entry.lineCount} + 1, whole);
  }
  return whole;
}

// Under key K a CR LF pair is stored as K - 13 followed by K - 10, three
// higher: every such pair of stored bytes counts for the key it implies.
KeyCounts LineEndPairsByKey(std::span<const uint8_t> storedBlock) {
  KeyCounts pairs{};
  for (size_t i = 0; i + 1 < storedBlock.size(); ++i)
    if (storedBlock[i + 1] == static_cast<uint8_t>(storedBlock[i] + kLineFeedStep))
      ++pairs[KeyReadingReturn(storedBlock[i])];
  return pairs;
}

}  // namespace

void ScrambleBytes(std::span<uint8_t> bytes, uint8_t key) {
  for (uint8_t& byte : bytes) byte = Scramble(key, byte);
}

uint8_t ChooseScrambleKey(std::span<const uint8_t> storedBlock) {
  const KeyCounts whole = TextsWithTheirLinesByKey(storedBlock);
  uint32_t most = 0;
  for (const uint32_t count : whole) most = std::max(most, count);
  if (whole[kScrambleKey] == most) return kScrambleKey;
  const KeyCounts pairs = LineEndPairsByKey(storedBlock);
  int best = -1;
  for (unsigned key = 0; key < 256; ++key)
    if (whole[key] == most && (best < 0 || pairs[key] > pairs[static_cast<unsigned>(best)]))
      best = static_cast<int>(key);
  return static_cast<uint8_t>(best);
}

}  // namespace issue
