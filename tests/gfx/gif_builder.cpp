#include "gif_builder.h"

#include <gif_lib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace giftest {

void CodeWriter::Put(uint32_t code, int width) {
  pending_ |= code << pendingBits_;
  pendingBits_ += width;
  while (pendingBits_ >= 8) {
    bytes_.push_back(static_cast<uint8_t>(pending_));
    pending_ >>= 8;
    pendingBits_ -= 8;
  }
}

std::vector<uint8_t> CodeWriter::Bytes() const {
  std::vector<uint8_t> bytes = bytes_;
  if (pendingBits_ > 0) bytes.push_back(static_cast<uint8_t>(pending_));
  return bytes;
}

CodeStream::CodeStream(int minimumCodeSize) : minimum_(minimumCodeSize), width_(minimumCodeSize + 1) {}

void CodeStream::Clear() {
  writer_.Put(clearCode(), width_);
  width_ = minimum_ + 1;
  nextCode_ = clearCode() + 2;
  firstAfterClear_ = true;
}

void CodeStream::End() { writer_.Put(clearCode() + 1, width_); }

void CodeStream::Code(uint32_t code) {
  writer_.Put(code, width_);
  if (firstAfterClear_) {
    firstAfterClear_ = false;
    return;
  }
  if (nextCode_ < 4096) ++nextCode_;
  if (nextCode_ >= (1u << width_) && width_ < 12) ++width_;
}

void CodeStream::Pixels(const std::vector<uint8_t>& pixels) {
  for (uint8_t pixel : pixels) Code(pixel);
}

std::vector<uint8_t> SubBlocks(const std::vector<uint8_t>& data, size_t blockSize) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at < data.size(); at += blockSize) {
    const size_t length = std::min(blockSize, data.size() - at);
    out.push_back(static_cast<uint8_t>(length));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  out.push_back(0);
  return out;
}

namespace {

void PutLe16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

std::vector<uint8_t> GifFile(const GifLayout& layout, const std::vector<uint8_t>& subBlocks) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  PutLe16(out, layout.width);
  PutLe16(out, layout.height);
  out.insert(out.end(), {0xF7, 0, 0});  // global table of 256 entries
  out.insert(out.end(), layout.colours.begin(), layout.colours.end());
  out.push_back(',');
  PutLe16(out, 0);
  PutLe16(out, 0);
  PutLe16(out, layout.width);
  PutLe16(out, layout.height);
  out.push_back(layout.interlaced ? 0x40 : 0x00);
  out.push_back(layout.minimumCodeSize);
  out.insert(out.end(), subBlocks.begin(), subBlocks.end());
  out.push_back(';');
  return out;
}

std::vector<uint8_t> LiteralGif(const GifLayout& layout, const std::vector<uint8_t>& pixelsInFileOrder) {
  CodeStream stream(layout.minimumCodeSize);
  for (size_t i = 0; i < pixelsInFileOrder.size(); ++i) {
    if (i % 200 == 0) stream.Clear();
    stream.Code(pixelsInFileOrder[i]);
  }
  stream.End();
  return GifFile(layout, SubBlocks(stream.Bytes()));
}

namespace {

int AppendToVector(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

}  // namespace

std::vector<uint8_t> GiflibGif(const GifLayout& layout, const std::vector<uint8_t>& pixelsTopDown) {
  std::vector<uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendToVector, &error);
  if (!gif) throw std::runtime_error("EGifOpen failed");
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i)
    colours[i] = {layout.colours[3 * i], layout.colours[3 * i + 1], layout.colours[3 * i + 2]};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  bool ok = EGifPutScreenDesc(gif, layout.width, layout.height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, layout.width, layout.height, layout.interlaced, nullptr) == GIF_OK;
  std::vector<int> order(layout.height);
  for (int i = 0; i < layout.height; ++i) order[i] = i;
  if (layout.interlaced) order = InterlacedRowOrder(layout.height);
  for (int row : order) {
    if (!ok) break;
    auto* line = const_cast<GifByteType*>(pixelsTopDown.data() + size_t(row) * layout.width);
    ok = EGifPutLine(gif, line, layout.width) == GIF_OK;
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  if (!ok) throw std::runtime_error("giflib could not encode the picture");
  return out;
}

std::vector<int> InterlacedRowOrder(int height) {
  std::vector<int> order;
  const int starts[4] = {0, 4, 2, 1};
  const int steps[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int row = starts[pass]; row < height; row += steps[pass]) order.push_back(row);
  return order;
}

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace giftest
