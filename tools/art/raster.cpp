#include "raster.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace art {

RgbImage ToRgbImage(const IndexedImage& image) {
  RgbImage out(image.width, image.height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    Rgb8 c = image.palette[image.pixels[i]];
    // What the DAC makes of the entry: 6 bits, scaled to the full range.
    out.pixels[i] = {(c.r >> 2) / 63.f, (c.g >> 2) / 63.f, (c.b >> 2) / 63.f};
  }
  return out;
}

namespace {
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
}  // namespace

bool WritePng(const std::string& path, const RgbImage& image) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<uint8_t> row(size_t(image.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      Rgb c = Clamp01(image.at(x, y));
      row[size_t(x) * 3 + 0] = uint8_t(c.r * 255.f + 0.5f);
      row[size_t(x) * 3 + 1] = uint8_t(c.g * 255.f + 0.5f);
      row[size_t(x) * 3 + 2] = uint8_t(c.b * 255.f + 0.5f);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace art
