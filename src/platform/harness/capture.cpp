// Shots (PNG of what the display shows) and dumps (the raw machine state).
#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/harness/capture.h"

#include "platform/machine/machine.h"

namespace platform {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void PutWord(std::FILE* file, uint16_t value) {
  std::fputc(value & 0xFF, file);
  std::fputc(value >> 8, file);
}

}  // namespace

bool WritePng(const std::string& path, const Frame& frame) {
  File file(std::fopen(path.c_str(), "wb"));
  return file && WritePng(file.get(), frame) && std::fflush(file.get()) == 0;
}

bool WritePng(std::FILE* file, const Frame& frame) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y)
    png_write_row(png, const_cast<png_bytep>(frame.rgb.data() + size_t(y) * frame.width * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Layout: "ZELTODMP", one byte for the mode (0 text, 1 mode 13h, 2 640x480),
// then the mode's memory (text: 32768 bytes of text memory, the CRTC start
// address as a little-endian word and the preset row scan byte; mode 13h:
// 64000 bytes; 640x480: the five 64 KB banks), then the 768 DAC bytes. The
// registers and the DAC are those of the frame on the display, as latched,
// so that a dump goes with the shot of the same moment.
bool WriteDump(const std::string& path) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  std::fwrite("ZELTODMP", 1, 8, file.get());
  std::fputc(static_cast<int>(machine.mode), file.get());
  switch (machine.mode) {
    case DisplayMode::Text80x25:
      std::fwrite(machine.textMemory.data(), 1, machine.textMemory.size(), file.get());
      PutWord(file.get(), machine.displayedStartAddress);
      std::fputc(machine.shownRowScan, file.get());
      break;
    case DisplayMode::Mode13h: std::fwrite(machine.mode13hMemory.data(), 1, kMode13hBytes, file.get()); break;
    case DisplayMode::Svga640x480:
      std::fwrite(machine.svgaMemory.data(), 1, machine.svgaMemory.size(), file.get());
      break;
  }
  std::fwrite(machine.shownDac.data(), 1, machine.shownDac.size(), file.get());
  return std::ferror(file.get()) == 0;
}

}  // namespace platform
