#include "giflib_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace art_test {

namespace {

struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  size_t n = std::min(size_t(length), reader->bytes->size() - reader->pos);
  std::memcpy(out, reader->bytes->data() + reader->pos, n);
  reader->pos += n;
  return int(n);
}

}  // namespace

std::string FixedLayoutProblem(const std::vector<uint8_t>& b, int width, int height, bool interlaced) {
  auto le16 = [&](size_t at) { return b[at] | b[at + 1] << 8; };
  if (b.size() < 795) return "file too short";
  if (!std::equal(b.begin(), b.begin() + 3, "GIF")) return "no GIF signature";
  if ((b[10] & 0x87) != 0x87) return "no global table of 256 entries";
  if (b[781] != 0x2C) return "something other than the image descriptor at 781";
  if (le16(786) != width || le16(788) != height) return "wrong image size";
  if (b[790] & 0x80) return "local colour table";
  if (((b[790] & 0x40) != 0) != interlaced) return "wrong interlace flag";
  if (b[791] != 8) return "minimum code size is not 8";
  if (b.back() != 0x3B) return "no trailer";
  return "";
}

DecodedGif DecodeWithGiflib(const std::vector<uint8_t>& bytes) {
  DecodedGif out;
  MemoryReader reader{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (!gif) {
    out.error = GifErrorString(error);
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    out.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return out;
  }
  out.imageCount = gif->ImageCount;
  if (gif->ImageCount >= 1 && gif->SColorMap) {
    const SavedImage& image = gif->SavedImages[0];
    out.width = image.ImageDesc.Width;
    out.height = image.ImageDesc.Height;
    out.interlaced = image.ImageDesc.Interlace;
    out.pixels.assign(image.RasterBits, image.RasterBits + size_t(out.width) * out.height);
    for (int i = 0; i < gif->SColorMap->ColorCount && i < 256; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      out.palette[size_t(i)] = {c.Red, c.Green, c.Blue};
    }
    out.ok = true;
  } else {
    out.error = "no image or no global colour table";
  }
  DGifCloseFile(gif, &error);
  return out;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace art_test
