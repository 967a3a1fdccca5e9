// Screenshots for the window tests: an X screen dump (xwd) and the
// reader's own PNG shot, both as 8-bit RGB.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "gfx/mouse.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

inline uint32_t Big32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

inline bool ReadXwd(const char* path, Image& image) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 100) return false;
  const uint32_t headerSize = Big32(bytes, 0), width = Big32(bytes, 16), height = Big32(bytes, 20);
  const uint32_t byteOrder = Big32(bytes, 28), bitsPerPixel = Big32(bytes, 44), bytesPerLine = Big32(bytes, 48);
  const uint32_t colours = Big32(bytes, 76);
  const size_t start = headerSize + size_t(colours) * 12;
  const uint32_t step = bitsPerPixel / 8;
  if ((step != 3 && step != 4) || start + size_t(bytesPerLine) * height > bytes.size()) return false;
  image.width = int(width);
  image.height = int(height);
  image.rgb.resize(size_t(width) * height * 3);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = &bytes[start + size_t(y) * bytesPerLine + x * step];
      uint8_t* q = &image.rgb[(size_t(y) * width + x) * 3];
      // Least significant byte first: blue, green, red.
      if (byteOrder == 0)
        q[0] = p[2], q[1] = p[1], q[2] = p[0];
      else
        q[0] = p[step - 3], q[1] = p[step - 2], q[2] = p[step - 1];
    }
  return true;
}

inline bool ReadPng(const char* path, Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) return false;
  png.format = PNG_FORMAT_RGB;
  image.width = int(png.width);
  image.height = int(png.height);
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

// Pointer pixels of the shot that the root image shows at the cells of a
// window whose top-left corner is at (wx, wy).
inline int CountMatches(const Image& root, const Image& shot, int px, int py, int wx, int wy, int ww, int wh,
                        int& checked) {
  int matches = 0;
  checked = 0;
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 16; ++column) {
      if (gfx::PointerImage[row * 16 + column] == 0) continue;
      const int sx = px + column, sy = py + row;
      // The centre of the screen pixel's cell in the window.
      const int rx = wx + (2 * sx + 1) * ww / (2 * shot.width);
      const int ry = wy + (2 * sy + 1) * wh / (2 * shot.height);
      ++checked;
      if (rx < 0 || ry < 0 || rx >= root.width || ry >= root.height) continue;
      const uint8_t* expected = shot.at(sx, sy);
      const uint8_t* seen = root.at(rx, ry);
      bool same = true;
      for (int c = 0; c < 3; ++c) same = same && std::abs(int(expected[c]) - int(seen[c])) <= 8;
      matches += same;
    }
  return matches;
}

}  // namespace
