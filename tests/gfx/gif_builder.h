// Builders for GIF files of the loader's fixed layout, down to single codes,
// so tests can say exactly which code stream a picture carries.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace giftest {

// Packs codes least significant bit first, as GIF data is.
class CodeWriter {
 public:
  void Put(uint32_t code, int width);
  // The packed bytes, the last partial byte padded with zero bits.
  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<uint8_t> bytes_;
  uint32_t pending_ = 0;
  int pendingBits_ = 0;
};

// A code stream that keeps the code width a decoder expects: after a clear
// code the width is minimum + 1; every code after the first adds a table
// entry while the table has room, and the width grows when the next entry
// reaches 2^width, up to 12 bits.
class CodeStream {
 public:
  explicit CodeStream(int minimumCodeSize);
  void Clear();
  void End();
  // Any code: a pixel, a table entry, or a code beyond the table.
  void Code(uint32_t code);
  void Pixels(const std::vector<uint8_t>& pixels);

  int width() const { return width_; }
  uint32_t nextCode() const { return nextCode_; }
  uint32_t clearCode() const { return 1u << minimum_; }
  std::vector<uint8_t> Bytes() const { return writer_.Bytes(); }

 private:
  int minimum_;
  int width_;
  uint32_t nextCode_ = 0;
  bool firstAfterClear_ = true;
  CodeWriter writer_;
};

// Cuts data into sub-blocks of at most blockSize bytes, with the block
// terminator behind them.
std::vector<uint8_t> SubBlocks(const std::vector<uint8_t>& data, size_t blockSize = 255);

struct GifLayout {
  uint16_t width = 0;
  uint16_t height = 0;
  bool interlaced = false;
  uint8_t minimumCodeSize = 8;
  std::array<uint8_t, 768> colours{};
};

// Header, screen descriptor, the 768-byte colour table, the image
// descriptor, the minimum code size, the data sub-blocks as given and the
// trailer.
std::vector<uint8_t> GifFile(const GifLayout& layout, const std::vector<uint8_t>& subBlocks);

// A whole picture of literal codes (a clear code first and every 200 codes,
// then the end code), the pixels in the file's row order.
std::vector<uint8_t> LiteralGif(const GifLayout& layout, const std::vector<uint8_t>& pixelsInFileOrder);

// The same picture compressed by giflib, rows given top to bottom (giflib is
// handed them in the interlaced order when the layout asks for it).
std::vector<uint8_t> GiflibGif(const GifLayout& layout, const std::vector<uint8_t>& pixelsTopDown);

// The picture rows in the order an interlaced file stores them.
std::vector<int> InterlacedRowOrder(int height);

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace giftest
