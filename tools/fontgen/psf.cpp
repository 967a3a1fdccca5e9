#include "psf.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace fontgen {

namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf1Mode512 = 0x01;
constexpr uint8_t kPsf1ModeHasTable = 0x02;
constexpr uint8_t kPsf1ModeHasSequences = 0x04;
constexpr uint16_t kPsf1Separator = 0xFFFF;
constexpr uint16_t kPsf1StartSequence = 0xFFFE;

constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2FlagHasTable = 0x01;
constexpr uint8_t kPsf2Separator = 0xFF;
constexpr uint8_t kPsf2StartSequence = 0xFE;

uint32_t ReadLe32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

bool CutGlyphs(const std::vector<uint8_t>& bytes, size_t first, size_t count, PsfFont& font, std::string& error) {
  const size_t glyphBytes = size_t(font.height) * font.bytesPerRow;
  if (first + count * glyphBytes > bytes.size()) {
    error = "the glyph bitmaps run past the end of the file";
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(first + i * glyphBytes);
    font.glyphs.emplace_back(begin, begin + static_cast<std::ptrdiff_t>(glyphBytes));
  }
  return true;
}

void AddMapping(PsfFont& font, char32_t codePoint, int glyph) {
  font.glyphOfCodePoint.emplace(codePoint, glyph);  // the first glyph wins
}

// Version 1: 16-bit code points per glyph, a sequence part after FFFEh, the
// glyph's entry closed by FFFFh.
bool ParsePsf1(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error) {
  if (bytes.size() < 4) {
    error = "the header is cut short";
    return false;
  }
  const uint8_t mode = bytes[2];
  font.width = 8;
  font.height = bytes[3];
  font.bytesPerRow = 1;
  const size_t count = (mode & kPsf1Mode512) ? 512 : 256;
  if (!CutGlyphs(bytes, 4, count, font, error)) return false;
  if (!(mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences))) return true;
  size_t at = 4 + count * size_t(font.height);
  int glyph = 0;
  bool inSequence = false;
  while (glyph < int(count) && at + 1 < bytes.size()) {
    const uint16_t value = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    if (value == kPsf1Separator) {
      ++glyph;
      inSequence = false;
    } else if (value == kPsf1StartSequence) {
      inSequence = true;
    } else if (!inSequence) {
      AddMapping(font, value, glyph);
    }
  }
  return true;
}

// Decodes one UTF-8 character at bytes[at]; false when it is malformed.
bool DecodeUtf8(const std::vector<uint8_t>& bytes, size_t& at, char32_t& codePoint) {
  const uint8_t lead = bytes[at];
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || at + size_t(extra) >= bytes.size()) return false;
  codePoint = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const uint8_t next = bytes[at + size_t(i)];
    if ((next & 0xC0) != 0x80) return false;
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  at += size_t(extra) + 1;
  return true;
}

// Version 2: a 32-byte header, glyph rows padded to whole bytes, a UTF-8
// unicode table with FEh before sequences and FFh after each glyph's entry.
bool ParsePsf2(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error) {
  if (bytes.size() < 32) {
    error = "the header is cut short";
    return false;
  }
  const uint32_t headerSize = ReadLe32(bytes, 8);
  const uint32_t flags = ReadLe32(bytes, 12);
  const uint32_t count = ReadLe32(bytes, 16);
  const uint32_t glyphBytes = ReadLe32(bytes, 20);
  font.height = static_cast<int>(ReadLe32(bytes, 24));
  font.width = static_cast<int>(ReadLe32(bytes, 28));
  font.bytesPerRow = (font.width + 7) / 8;
  if (count > 65536 || font.width <= 0 || font.height <= 0 || glyphBytes != uint32_t(font.height * font.bytesPerRow)) {
    error = "the header describes no plausible font";
    return false;
  }
  if (!CutGlyphs(bytes, headerSize, count, font, error)) return false;
  if (!(flags & kPsf2FlagHasTable)) return true;
  size_t at = size_t(headerSize) + size_t(count) * glyphBytes;
  int glyph = 0;
  bool inSequence = false;
  while (glyph < int(count) && at < bytes.size()) {
    if (bytes[at] == kPsf2Separator) {
      ++glyph;
      inSequence = false;
      ++at;
    } else if (bytes[at] == kPsf2StartSequence) {
      inSequence = true;
      ++at;
    } else {
      char32_t codePoint = 0;
      if (!DecodeUtf8(bytes, at, codePoint)) {
        error = "the unicode table holds malformed UTF-8";
        return false;
      }
      if (!inSequence) AddMapping(font, codePoint, glyph);
    }
  }
  return true;
}

}  // namespace

bool ParsePsf(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error) {
  font = PsfFont{};
  if (bytes.size() >= 2 && bytes[0] == kPsf1Magic[0] && bytes[1] == kPsf1Magic[1]) return ParsePsf1(bytes, font, error);
  if (bytes.size() >= 4 && std::equal(kPsf2Magic, kPsf2Magic + 4, bytes.begin())) return ParsePsf2(bytes, font, error);
  error = "not a PSF font (no PSF1 or PSF2 signature)";
  return false;
}

bool LoadPsfFile(const std::string& path, PsfFont& font, std::string& error) {
  // gzread passes uncompressed files through unchanged, so one reader serves
  // both .psf and .psf.gz.
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) {
    error = "cannot open the file";
    return false;
  }
  std::fclose(probe);
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open the file";
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[16384];
  int got = 0;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = got < 0;
  gzclose(file);
  if (failed) {
    error = "the compressed data is damaged";
    return false;
  }
  return ParsePsf(bytes, font, error);
}

}  // namespace fontgen
