#include "psf_font.h"

#include <zlib.h>

#include <vector>

namespace art {

namespace {

std::vector<uint8_t> ReadCompressed(const std::string& path) {
  std::vector<uint8_t> data;
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return data;
  uint8_t buffer[16384];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
  gzclose(file);
  return data;
}

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

}  // namespace

std::optional<ConsoleFont> LoadConsoleFont(const std::string& path) {
  std::vector<uint8_t> d = ReadCompressed(path);
  size_t glyphsAt = 0, glyphCount = 0, glyphBytes = 0, tableAt = 0;
  bool psf2 = false, hasTable = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    glyphsAt = 4;
    glyphCount = (d[2] & 1) ? 512 : 256;
    hasTable = (d[2] & 2) != 0;
    glyphBytes = d[3];
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864ab572U) {
    psf2 = true;
    glyphsAt = Le32(d, 8);
    hasTable = (Le32(d, 12) & 1) != 0;
    glyphCount = Le32(d, 16);
    glyphBytes = Le32(d, 20);
    if (Le32(d, 24) != 16 || Le32(d, 28) != 8) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (glyphBytes != 16 || d.size() < glyphsAt + glyphCount * glyphBytes) return std::nullopt;
  tableAt = glyphsAt + glyphCount * glyphBytes;

  std::array<int, 128> glyphOf;
  for (int c = 0; c < 128; ++c) glyphOf[size_t(c)] = c;
  if (hasTable) {
    size_t pos = tableAt;
    for (size_t g = 0; g < glyphCount && pos < d.size(); ++g) {
      bool inSequence = false;
      while (pos < d.size()) {
        uint32_t code;
        if (psf2) {
          uint8_t b = d[pos++];
          if (b == 0xFF) break;
          if (b == 0xFE) {
            inSequence = true;
            continue;
          }
          code = b;  // only single-byte (ASCII) code points matter here
          if (b >= 0x80) {
            while (pos < d.size() && (d[pos] & 0xC0) == 0x80) ++pos;
            continue;
          }
        } else {
          if (pos + 1 >= d.size()) break;
          code = uint32_t(d[pos]) | uint32_t(d[pos + 1]) << 8;
          pos += 2;
          if (code == 0xFFFF) break;
          if (code == 0xFFFE) {
            inSequence = true;
            continue;
          }
        }
        if (!inSequence && code < 128) glyphOf[code] = int(g);
      }
    }
  }
  ConsoleFont font;
  for (int c = 0; c < 128; ++c) {
    size_t g = size_t(glyphOf[size_t(c)]);
    if (g >= glyphCount) continue;
    for (int r = 0; r < 16; ++r) font.ascii[size_t(c)][size_t(r)] = d[glyphsAt + g * 16 + size_t(r)];
  }
  return font;
}

}  // namespace art
