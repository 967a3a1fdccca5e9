#include "gif_encoder.h"

#include <string_view>

namespace art {

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeBits = 12;

// Packs codes least significant bit first.
struct BitWriter {
  std::vector<uint8_t> bytes;
  uint32_t buffer = 0;
  int bits = 0;

  void Put(int code, int width) {
    buffer |= uint32_t(code) << bits;
    bits += width;
    while (bits >= 8) {
      bytes.push_back(uint8_t(buffer & 0xFF));
      buffer >>= 8;
      bits -= 8;
    }
  }
  void Flush() {
    if (bits > 0) bytes.push_back(uint8_t(buffer & 0xFF));
    buffer = 0;
    bits = 0;
  }
};

// The code width a decoder uses lags one code behind the encoder's table,
// because the decoder completes each entry only when it sees the next
// code. Tracking the decoder's own counters keeps both in step exactly.
struct DecoderWidth {
  int firstFree;
  int minCodeSize;
  int nextCode = 0;
  int width = 0;
  bool firstAfterClear = true;

  void Reset() {
    nextCode = firstFree;
    width = minCodeSize + 1;
    firstAfterClear = true;
  }
  void Saw(int /*code*/) {
    if (firstAfterClear) {
      firstAfterClear = false;
      return;
    }
    if (nextCode < kMaxCodes) ++nextCode;
    if (nextCode >= (1 << width) && width < kMaxCodeBits) ++width;
  }
};

// String table: the code of (prefix code, next pixel), or -1.
struct StringTable {
  std::vector<int16_t> codes = std::vector<int16_t>(size_t(kMaxCodes) * 256, -1);
  int next = 0;

  void Clear(int firstFree) {
    std::fill(codes.begin(), codes.end(), int16_t(-1));
    next = firstFree;
  }
  int Find(int prefix, uint8_t pixel) const { return codes[size_t(prefix) * 256 + pixel]; }
  void Add(int prefix, uint8_t pixel) { codes[size_t(prefix) * 256 + pixel] = int16_t(next++); }
};

void PutLe16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t((v >> 8) & 0xFF));
}

}  // namespace

std::vector<uint8_t> LzwCompress(std::span<const uint8_t> pixels, int minCodeSize) {
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  BitWriter out;
  DecoderWidth decoder{endCode + 1, minCodeSize};
  StringTable table;

  auto emit = [&](int code) {
    out.Put(code, decoder.width);
    if (code == clearCode) {
      decoder.Reset();
    } else if (code != endCode) {
      decoder.Saw(code);
    }
  };

  decoder.Reset();
  table.Clear(endCode + 1);
  emit(clearCode);
  if (!pixels.empty()) {
    int current = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
      uint8_t pixel = pixels[i];
      int found = table.Find(current, pixel);
      if (found >= 0) {
        current = found;
        continue;
      }
      emit(current);
      if (table.next < kMaxCodes) {
        table.Add(current, pixel);
      } else {
        emit(clearCode);
        table.Clear(endCode + 1);
      }
      current = pixel;
    }
    emit(current);
  }
  // The end code is read at the width the decoder has after the last code.
  out.Put(endCode, decoder.width);
  out.Flush();
  return std::move(out.bytes);
}

std::vector<int> InterlacedRowOrder(int height) {
  std::vector<int> rows;
  rows.reserve(size_t(height));
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

std::vector<uint8_t> EncodeGif(const IndexedImage& image, bool interlaced) {
  std::vector<uint8_t> out;
  for (char c : std::string_view("GIF87a")) out.push_back(uint8_t(c));
  PutLe16(out, image.width);
  PutLe16(out, image.height);
  out.push_back(0xF7);  // global table, 8 bits of colour resolution, 256 entries
  out.push_back(0);     // background colour
  out.push_back(0);     // no aspect ratio
  for (const Rgb8& c : image.palette) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  out.push_back(0x2C);  // image separator
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, image.width);
  PutLe16(out, image.height);
  out.push_back(interlaced ? 0x40 : 0x00);
  out.push_back(uint8_t(kGifMinCodeSize));

  std::vector<uint8_t> ordered;
  if (interlaced) {
    ordered.reserve(image.pixels.size());
    for (int y : InterlacedRowOrder(image.height)) {
      const uint8_t* row = image.pixels.data() + size_t(y) * image.width;
      ordered.insert(ordered.end(), row, row + image.width);
    }
  }
  std::vector<uint8_t> data = LzwCompress(
      interlaced ? std::span<const uint8_t>(ordered) : std::span<const uint8_t>(image.pixels), kGifMinCodeSize);
  for (size_t pos = 0; pos < data.size(); pos += 255) {
    size_t n = std::min<size_t>(255, data.size() - pos);
    out.push_back(uint8_t(n));
    out.insert(out.end(), data.begin() + long(pos), data.begin() + long(pos + n));
  }
  out.push_back(0);     // block terminator
  out.push_back(0x3B);  // trailer
  return out;
}

}  // namespace art
