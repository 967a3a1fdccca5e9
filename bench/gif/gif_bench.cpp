// The picture loader beside giflib and stb_image on the same files, in the
// same run: the demo issue's pictures and four 640x480 pictures of the
// bench's own (soft bands, the same dithered, the bands interlaced, noise).
// Before it is timed, every picture our loader draws is held against
// giflib's pixels; a difference ends the bench. Each
// decoder reads its file from the page cache on every decode; ours draws
// into the emulated frame buffer, giflib into memory, stb_image into RGBA.
// The process runs on one core; each figure is the median of 7 rounds, the
// decoders taking turns inside a round so that they share the machine's
// noise. Prints MB/s of decoded pixels and the speed as a ratio to giflib,
// and the read system calls one decode of each file takes.
// Usage: gif_bench [ROUNDS [PICTURE...]] (only the pictures named, when any are)
#include <gif_lib.h>
#include <sched.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "gfx/frame_buffer.h"
#include "gfx/gif_loader.h"
#include "gif_builder.h"
#include "platform/embed.h"

namespace {

namespace fs = std::filesystem;

// A plasma of soft colour bands like the menu pictures, or the same with
// ordered dithering, which leaves LZW far shorter strings to find.
std::vector<uint8_t> Pixels(bool dithered) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<uint8_t> pixels(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const double v = std::sin(x / 37.0) + std::sin(y / 23.0) + std::sin((x + y) / 51.0) +
                       std::sin(std::hypot(x - 320, y - 240) / 29.0);
      double level = (v + 4.0) * 31.9;
      if (dithered) level += (kBayer[y & 3][x & 3] - 7.5) * 1.5;
      pixels[size_t(y) * 640 + x] = static_cast<uint8_t>(std::clamp(level, 0.0, 255.0));
    }
  return pixels;
}

// Every pixel drawn at random: LZW finds almost nothing but single pixels.
std::vector<uint8_t> Noise() {
  std::vector<uint8_t> pixels(640 * 480);
  uint32_t seed = 2026;
  for (uint8_t& pixel : pixels) {
    seed = seed * 1664525 + 1013904223;
    pixel = static_cast<uint8_t>(seed >> 24);
  }
  return pixels;
}

struct Picture {
  std::string label;
  std::string path;
  bool demo;
  long pixels = 0;
};

// The bench's own pictures in a fresh directory, removed at exit.
std::vector<Picture> MakeOwnPictures() {
  std::string directory = (fs::temp_directory_path() / "zelto_gif_bench_XXXXXX").string();
  if (!mkdtemp(directory.data())) std::abort();
  static const std::string made = directory;
  std::atexit([] { fs::remove_all(made); });
  giftest::GifLayout layout{640, 480, false, 8};
  for (int i = 0; i < 256; ++i)
    layout.colours[3 * i] = layout.colours[3 * i + 1] = layout.colours[3 * i + 2] = uint8_t(i);
  const auto smooth = Pixels(false);
  std::vector<Picture> pictures;
  auto add = [&](const char* name, const std::vector<uint8_t>& pixels) {
    const std::string path = directory + "/" + name;
    giftest::WriteFile(path, giftest::GiflibGif(layout, pixels));
    pictures.push_back({name, path, false});
  };
  add("smooth.gif", smooth);
  add("dithered.gif", Pixels(true));
  layout.interlaced = true;
  add("interlaced.gif", smooth);
  layout.interlaced = false;
  add("noise.gif", Noise());
  return pictures;
}

std::vector<Picture> DemoPictures() {
  std::vector<Picture> pictures;
  const fs::path content = ZELTO_CONTENT_DIR;
  if (!fs::is_directory(content)) return pictures;
  for (const auto& entry : fs::directory_iterator(content))
    if (entry.path().extension() == ".gif")
      pictures.push_back({entry.path().filename().string(), entry.path().string(), true});
  std::sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) { return a.label < b.label; });
  return pictures;
}

// Our loader opens files by their name in the current directory.
long ZeltoDecode(const Picture& picture) {
  const fs::path path(picture.path);
  if (chdir(path.parent_path().c_str()) != 0) std::abort();
  const std::string name = path.filename().string();
  gfx::OpenPicture(name);
  gfx::LoadPicturePalette();
  gfx::StartPictureDecode();
  gfx::DrawPicture();
  gfx::ClosePicture();
  const gfx::PictureProgress progress = gfx::CurrentPicture();
  return long{progress.width} * progress.rowsDrawn;
}

long GiflibDecode(const Picture& picture) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(picture.path.c_str(), &error);
  long pixels = 0;
  if (gif && DGifSlurp(gif) == GIF_OK) pixels = long{gif->SWidth} * gif->SHeight;
  if (gif) DGifCloseFile(gif, &error);
  return pixels;
}

// Our loader's frame buffer against giflib's pixels of the same file (the
// pictures are drawn at the screen's top left; what lies beyond the screen
// is not drawn). The number of differing pixels, or -1 when giflib fails.
long Differences(const Picture& picture) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(picture.path.c_str(), &error);
  if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    if (gif) DGifCloseFile(gif, &error);
    return -1;
  }
  const SavedImage& image = gif->SavedImages[0];
  const int width = image.ImageDesc.Width;
  const int height = image.ImageDesc.Height;
  ZeltoDecode(picture);
  long differences = 0;
  // DGifSlurp puts an interlaced picture's rows in their place on the screen.
  for (int y = 0; y < std::min(height, 480); ++y)
    for (int x = 0; x < std::min(width, 640); ++x)
      differences += platform::SvgaMemory()[size_t(y) * 640 + x] != image.RasterBits[size_t(y) * width + x];
  DGifCloseFile(gif, &error);
  return differences;
}

long StbDecode(const Picture& picture) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* rgba = stbi_load(picture.path.c_str(), &width, &height, &channels, 0);
  if (!rgba) return 0;
  stbi_image_free(rgba);
  return long{width} * height;
}

struct Decoder {
  const char* name;
  std::function<long(const Picture&)> decode;
};

// Seconds for one decode: enough decodes for about 20 ms.
double TimeDecode(const Decoder& decoder, const Picture& picture, int count) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i)
    if (decoder.decode(picture) == 0) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

// The read system calls of this process so far.
long ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);

  platform::host = platform::MakeHost("headless");
  platform::ResetMachine();
  gfx::SetSvgaMode(0x101);

  std::vector<Picture> pictures = DemoPictures();
  if (pictures.empty()) std::printf("(no demo pictures in %s: build the demo issue first)\n", ZELTO_CONTENT_DIR);
  for (Picture& own : MakeOwnPictures()) pictures.push_back(own);
  if (argc > 2)
    std::erase_if(pictures, [&](const Picture& p) { return std::find(argv + 2, argv + argc, p.label) == argv + argc; });
  const std::vector<Decoder> decoders = {{"zelto", ZeltoDecode}, {"giflib", GiflibDecode}, {"stb_image", StbDecode}};

  std::printf("%-15s %8s %6s | %-24s | %-24s | %-24s\n", "picture", "bytes", "reads", "zelto ms MB/s xgiflib",
              "giflib ms MB/s", "stb_image ms MB/s xgiflib");
  std::vector<double> demoTotal(decoders.size(), 0.0);
  for (Picture& picture : pictures) {
    picture.pixels = GiflibDecode(picture);
    if (const long differences = Differences(picture); differences != 0) {
      std::printf("%s: zelto's pixels differ from giflib's (%ld)\n", picture.label.c_str(), differences);
      return 1;
    }
    const long before = ReadCalls();
    ZeltoDecode(picture);
    const long reads = ReadCalls() - before;
    std::vector<int> counts;
    for (const Decoder& decoder : decoders)
      counts.push_back(std::max(1, static_cast<int>(0.02 / TimeDecode(decoder, picture, 2))));
    std::vector<std::vector<double>> times(decoders.size());
    for (int round = 0; round < rounds; ++round)
      for (size_t d = 0; d < decoders.size(); ++d) times[d].push_back(TimeDecode(decoders[d], picture, counts[d]));
    std::vector<double> median;
    for (auto& t : times) {
      std::sort(t.begin(), t.end());
      median.push_back(t[t.size() / 2]);
    }
    std::printf("%-15s %8ld %6ld", picture.label.c_str(), long(fs::file_size(picture.path)), reads);
    for (size_t d = 0; d < decoders.size(); ++d) {
      const double mbs = picture.pixels / median[d] / 1e6;
      if (d == 1) {
        std::printf(" | %8.3f %7.1f %7s", median[d] * 1e3, mbs, "");
      } else {
        std::printf(" | %8.3f %7.1f %6.2fx", median[d] * 1e3, mbs, median[1] / median[d]);
      }
      if (picture.demo) demoTotal[d] += median[d];
    }
    std::printf("\n");
  }
  if (demoTotal[1] > 0)
    std::printf(
        "demo pictures together: zelto %.2f ms, giflib %.2f ms, stb_image %.2f ms; zelto %.2fx giflib, "
        "stb_image %.2fx giflib\n",
        demoTotal[0] * 1e3, demoTotal[1] * 1e3, demoTotal[2] * 1e3, demoTotal[1] / demoTotal[0],
        demoTotal[1] / demoTotal[2]);
  platform::host.reset();
  return 0;
}
