// Writes the one GIF layout the reader loads: a 13-byte header and screen
// descriptor, a 256-entry global colour table right behind it, a single
// image descriptor (no extension blocks, no local table), LZW data with an
// 8-bit minimum code size, and the trailer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "raster.h"

namespace art {

inline constexpr int kGifMinCodeSize = 8;
inline constexpr size_t kGifImageDataOffset = 792;  // first data sub-block

std::vector<uint8_t> EncodeGif(const IndexedImage& image, bool interlaced);

// The LZW code stream for `pixels` as packed bytes (before sub-blocking):
// a clear code first, a clear code whenever the 4096-entry table is full,
// the end code last.
std::vector<uint8_t> LzwCompress(std::span<const uint8_t> pixels, int minCodeSize);

// Row numbers in the order an interlaced GIF stores them.
std::vector<int> InterlacedRowOrder(int height);

}  // namespace art
