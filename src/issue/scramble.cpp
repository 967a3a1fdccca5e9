#include "issue/scramble.h"

#include <array>

#include "issue/catalogue.h"

namespace issue {

namespace {

constexpr uint8_t kCarriageReturn = 13;

// How often each stored byte occurs; under key K, the carriage returns are
// the stored bytes K - 13.
std::array<uint32_t, 256> ByteCounts(std::span<const uint8_t> stored) {
  std::array<uint32_t, 256> counts{};
  for (const uint8_t byte : stored) ++counts[byte];
  return counts;
}

bool Fits(const std::array<uint32_t, 256>& counts, const CatalogueEntry& entry, uint8_t key) {
  return counts[Scramble(key, kCarriageReturn)] >= uint32_t{entry.lineCount} + 1;
}

const CatalogueEntry* ArticleAt(uint32_t relOffset, size_t byteCount) {
  for (const TextSlot& slot : TextSlots()) {
    const CatalogueEntry& entry = *slot.entry;
    if (entry.kind == EntryKind::Text && entry.offset == relOffset && entry.byteCount == byteCount) return &entry;
  }
  return nullptr;
}

// Whether a plain byte is one that texts are made of: a line end, a tab,
// printable ASCII or a code page 866 letter.
constexpr bool IsTextByte(unsigned byte) {
  return byte == 9 || byte == 10 || byte == 13 || (byte >= 32 && byte < 127) || (byte >= 128 && byte < 176) ||
         (byte >= 224 && byte < 242);
}

// How many of the counted stored bytes read as text under `key`.
uint32_t TextBytesUnder(const std::array<uint32_t, 256>& counts, uint8_t key) {
  uint32_t total = 0;
  for (unsigned plain = 0; plain < 256; ++plain)
    if (IsTextByte(plain)) total += counts[Scramble(key, static_cast<uint8_t>(plain))];
  return total;
}

}  // namespace

void ScrambleBytes(std::span<uint8_t> bytes, uint8_t key) {
  for (uint8_t& byte : bytes) byte = Scramble(key, byte);
}

bool TextFitsCatalogue(std::span<const uint8_t> storedText, uint32_t relOffset, uint8_t key) {
  const CatalogueEntry* entry = ArticleAt(relOffset, storedText.size());
  return entry == nullptr || Fits(ByteCounts(storedText), *entry, key);
}

uint8_t ChooseScrambleKey(std::span<const uint8_t> storedBlock) {
  // For each key, how many of the whole texts fit under it; and the bytes
  // of all of them together.
  std::array<uint32_t, 256> fitting{};
  std::array<uint32_t, 256> allCounts{};
  uint32_t texts = 0;
  for (const TextSlot& slot : TextSlots()) {
    const CatalogueEntry& entry = *slot.entry;
    if (entry.kind != EntryKind::Text || entry.offset + size_t{entry.byteCount} > storedBlock.size()) continue;
    const std::array<uint32_t, 256> counts = ByteCounts(storedBlock.subspan(entry.offset, entry.byteCount));
    ++texts;
    for (unsigned key = 0; key < 256; ++key) {
      fitting[key] += Fits(counts, entry, static_cast<uint8_t>(key));
      allCounts[key] += counts[key];
    }
  }
  const bool builtInFailsMost = 2 * fitting[kScrambleKey] < texts;
  if (!builtInFailsMost) return kScrambleKey;
  // A frequent letter can pass for a carriage return under a wrong key, but
  // then the rest of the text reads as nothing: of the keys that fit, the
  // one under which most bytes read as text wins.
  int best = -1;
  uint32_t bestTextBytes = 0;
  for (unsigned key = 0; key < 256; ++key) {
    if (key == kScrambleKey || fitting[key] != texts) continue;
    const uint32_t textBytes = TextBytesUnder(allCounts, static_cast<uint8_t>(key));
    if (best < 0 || textBytes > bestTextBytes) {
      best = static_cast<int>(key);
      bestTextBytes = textBytes;
    }
  }
  return best < 0 ? kScrambleKey : static_cast<uint8_t>(best);
}

}  // namespace issue
