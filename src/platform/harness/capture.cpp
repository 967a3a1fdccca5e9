// Shots (PNG of what the display shows) and dumps (the raw machine state).
#include <png.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// A frame's colours as a palette, in the order they first come, found
// through a small open-addressed table keyed by the 24-bit colour; runs of
// one colour, most of any screen, take the last answer again.
class Palette {
 public:
  // False when the frame has more than 256 colours.
  bool Take(const Frame& frame) {
    const size_t count = size_t(frame.width) * frame.height;
    if (frame.rgb.size() < count * 3) return false;
    const uint8_t* rgb = frame.rgb.data();
    for (size_t i = 0; i < count; ++i, rgb += 3)
      if (!IndexOf(rgb)) return false;
    return true;
  }
  // Row y of the frame as indices into the palette it took.
  void IndexRow(const Frame& frame, int y, uint8_t* out) {
    const uint8_t* rgb = frame.rgb.data() + size_t(y) * frame.width * 3;
    for (int x = 0; x < frame.width; ++x, rgb += 3) out[x] = *IndexOf(rgb);
  }
  // For rows of DAC entries: each entry they use, numbered as its colour is
  // in the RGB frame of the same picture.
  std::array<uint8_t, 256> Take(int width, int height, const std::array<IndexedFrame::Colour, 256>& colours,
                                const std::function<const uint8_t*(int)>& rowAt) {
    std::array<uint8_t, 256> numbers{};
    std::array<bool, 256> seen{};
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = rowAt(y);
      for (int x = 0; x < width; ++x) {
        if (seen[row[x]]) continue;
        seen[row[x]] = true;
        const IndexedFrame::Colour& colour = colours[row[x]];
        const uint8_t rgb[3] = {colour.r, colour.g, colour.b};
        numbers[row[x]] = *IndexOf(rgb);  // 256 entries hold at most 256 colours
      }
    }
    return numbers;
  }
  const std::vector<png_color>& colours() const { return colours_; }

 private:
  static constexpr size_t kSlots = 1024;  // a power of two, well over 256
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;

  std::optional<uint8_t> IndexOf(const uint8_t* rgb) {
    const uint32_t key = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
    if (key == lastKey_) return lastIndex_;
    size_t slot = (key * 2654435761u) >> 22 & (kSlots - 1);
    while (keys_[slot] != kEmpty && keys_[slot] != key) slot = (slot + 1) & (kSlots - 1);
    if (keys_[slot] == kEmpty) {
      if (colours_.size() == 256) return std::nullopt;
      keys_[slot] = key;
      values_[slot] = static_cast<uint8_t>(colours_.size());
      colours_.push_back({rgb[0], rgb[1], rgb[2]});
    }
    lastKey_ = key;
    lastIndex_ = values_[slot];
    return lastIndex_;
  }

  std::array<uint32_t, kSlots> keys_ = Empty();
  std::array<uint8_t, kSlots> values_{};
  std::vector<png_color> colours_;
  uint32_t lastKey_ = kEmpty;
  uint8_t lastIndex_ = 0;

  static std::array<uint32_t, kSlots> Empty() {
    std::array<uint32_t, kSlots> keys;
    keys.fill(kEmpty);
    return keys;
  }
};

}  // namespace

bool WritePng(const std::string& path, const Frame& frame) {
  File file(std::fopen(path.c_str(), "wb"));
  return file && WritePng(file.get(), frame) && std::fflush(file.get()) == 0;
}

namespace {

// The PNG of a frame, palette or RGB: its rows come from rowAt. Nothing but
// libpng's own state lives across the error jump.
bool Encode(std::FILE* file, int width, int height, const std::vector<png_color>* colours,
            const std::function<png_bytep(int)>& rowAt) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               colours ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colours) png_set_PLTE(png, info, colours->data(), static_cast<int>(colours->size()));
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rowAt(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(std::FILE* file, const Frame& frame) {
  // A frame shows at most the DAC's 256 colours: written as a palette and
  // one byte a pixel, it takes a third of the bytes to compress. A frame of
  // more colours (none the display composes) goes out as RGB.
  Palette palette;
  if (!palette.Take(frame))
    return Encode(file, frame.width, frame.height, nullptr,
                  [&](int y) { return const_cast<png_bytep>(frame.rgb.data() + size_t(y) * frame.width * 3); });
  std::vector<uint8_t> row(size_t(frame.width));
  return Encode(file, frame.width, frame.height, &palette.colours(), [&](int y) {
    palette.IndexRow(frame, y, row.data());
    return row.data();
  });
}

bool WritePng(std::FILE* file, int width, int height, const std::array<IndexedFrame::Colour, 256>& colours,
              const std::function<const uint8_t*(int)>& rowAt) {
  Palette palette;
  const std::array<uint8_t, 256> numbers = palette.Take(width, height, colours, rowAt);
  std::vector<uint8_t> row(static_cast<size_t>(width));
  return Encode(file, width, height, &palette.colours(), [&](int y) {
    const uint8_t* entries = rowAt(y);
    for (size_t x = 0; x < row.size(); ++x) row[x] = numbers[entries[x]];
    return row.data();
  });
}

bool WritePng(std::FILE* file, const IndexedFrame& frame) {
  if (frame.pixels.size() < size_t(frame.width) * frame.height) return false;
  return WritePng(file, frame.width, frame.height, frame.colours,
                  [&](int y) { return frame.pixels.data() + size_t(y) * frame.width; });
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
