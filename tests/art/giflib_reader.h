// Decodes GIF bytes with giflib, the reference the art tool is checked
// against.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace art_test {

struct DecodedGif {
  bool ok = false;
  std::string error;
  int width = 0, height = 0;
  bool interlaced = false;
  int imageCount = 0;
  std::array<std::array<uint8_t, 3>, 256> palette{};
  std::vector<uint8_t> pixels;  // row by row, de-interlaced

  uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// The one layout the reader loads: a 256-entry global table right behind
// the 13-byte header, the image descriptor right behind the table, no
// local table, an 8-bit minimum code size.
std::string FixedLayoutProblem(const std::vector<uint8_t>& bytes, int width, int height, bool interlaced);

DecodedGif DecodeWithGiflib(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace art_test
