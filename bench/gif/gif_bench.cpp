// Decoding one 640x480 picture: our loader drawing into the emulated frame
// buffer against giflib decoding the same file into memory, in the same run.
// Both read the file from disk (the page cache) on every iteration.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/frame_buffer.h"
#include "gfx/gif_loader.h"
#include "gif_builder.h"
#include "platform/machine.h"

namespace {

enum Picture { kSmooth, kDithered, kSmoothInterlaced };

const char* FileName(Picture picture) {
  static const char* const names[] = {"smooth.gif", "dithered.gif", "interlaced.gif"};
  return names[picture];
}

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

// Writes the three pictures into a directory of their own, once.
void PreparePictures() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string directory = (std::filesystem::temp_directory_path() / "zelto_gif_bench_XXXXXX").string();
  if (!mkdtemp(directory.data()) || chdir(directory.c_str()) != 0) std::abort();
  static const std::string made = directory;
  std::atexit([] { std::filesystem::remove_all(made); });
  giftest::GifLayout layout{640, 480, false, 8};
  for (int i = 0; i < 256; ++i) layout.colours[3 * i] = layout.colours[3 * i + 1] = layout.colours[3 * i + 2] = uint8_t(i);
  const auto smooth = Pixels(false);
  giftest::WriteFile(FileName(kSmooth), giftest::GiflibGif(layout, smooth));
  giftest::WriteFile(FileName(kDithered), giftest::GiflibGif(layout, Pixels(true)));
  layout.interlaced = true;
  giftest::WriteFile(FileName(kSmoothInterlaced), giftest::GiflibGif(layout, smooth));
}

void ZeltoLoader(benchmark::State& state) {
  PreparePictures();
  platform::backend = platform::MakeHeadlessBackend();
  platform::ResetMachine();
  gfx::SetSvgaMode(0x101);
  const char* name = FileName(Picture(state.range(0)));
  for (auto _ : state) {
    gfx::OpenPicture(name);
    gfx::LoadPicturePalette();
    gfx::StartPictureDecode();
    gfx::DrawPicture();
    gfx::ClosePicture();
    benchmark::DoNotOptimize(platform::machine.svgaMemory.data());
  }
  if (gfx::gifPicture.rowsDrawn != 480) state.SkipWithError("the picture did not decode whole");
  state.SetItemsProcessed(state.iterations() * 640 * 480);
  platform::backend.reset();
}

void Giflib(benchmark::State& state) {
  PreparePictures();
  const char* name = FileName(Picture(state.range(0)));
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(name, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
      state.SkipWithError("giflib could not decode the picture");
      break;
    }
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    DGifCloseFile(gif, &error);
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}

BENCHMARK(ZeltoLoader)->ArgName("picture")->Arg(kSmooth)->Arg(kDithered)->Arg(kSmoothInterlaced)->Unit(benchmark::kMicrosecond);
BENCHMARK(Giflib)->ArgName("picture")->Arg(kSmooth)->Arg(kDithered)->Arg(kSmoothInterlaced)->Unit(benchmark::kMicrosecond);

}  // namespace
