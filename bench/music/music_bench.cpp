// Music in the window host with SDL's dummy drivers (or whatever
// SDL_AUDIODRIVER names), in one run:
//  - the share of one core the program takes while the menu idles (mouse
//    polls and retrace waits for a few seconds), without music and with
//    the first track playing; beside it, what libxmp's own render of the
//    same seconds costs;
//  - the delay from the start of a track switch (stop, free, load from the
//    data file, play) to the moment the new track's first samples are
//    handed to the device, beside libxmp's own load and first tick of that
//    module; and SwitchTrack's own time beside libxmp's load and start;
//  - while the program fades, decodes pictures and switches tracks for
//    SECONDS (default 10), the longest the device's callback took, against
//    the time its buffer lasts: longer would be an underrun.
// Usage: music_bench DATA_FILE [SECONDS] (run in an empty directory: it
// extracts the modules and a picture there).
#include <xmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "gfx/frame_buffer.h"
#include "gfx/gif_loader.h"
#include "gfx/palette.h"
#include "issue/data_file.h"
#include "issue/layout.h"
#include "platform/embed.h"
#include "platform/mouse_driver.h"
#include "sound/module_player.h"
#include "sound/music_control.h"

namespace {

constexpr double kIdleSeconds = 4.0;
constexpr int kSwitches = 10;

constexpr int kSwitchBlocks = 3;
constexpr int kSwitchesInBlock = 40;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The idle main menu: a mouse poll and a retrace wait per pass.
double IdleShare() {
  const double wall0 = WallSeconds(), cpu0 = CpuSeconds();
  while (WallSeconds() - wall0 < kIdleSeconds) {
    uint16_t x, y, buttons;
    platform::MouseRead(x, y, buttons);
    platform::WaitForRetrace();
  }
  return (CpuSeconds() - cpu0) / (WallSeconds() - wall0);
}

// libxmp alone: the CPU time of rendering kIdleSeconds of the module at
// 44.1 kHz 8-bit stereo, as a share of those seconds.
double LibxmpRenderShare(const std::vector<uint8_t>& module) {
  xmp_context context = xmp_create_context();
  xmp_load_module_from_memory(context, module.data(), long(module.size()));
  xmp_start_player(context, 44100, XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED);
  const double cpu0 = CpuSeconds();
  long frames = 0;
  xmp_frame_info info;
  while (frames < long(kIdleSeconds * 44100) && xmp_play_frame(context) == 0) {
    xmp_get_frame_info(context, &info);
    frames += info.buffer_size / 2;
  }
  const double share = (CpuSeconds() - cpu0) / kIdleSeconds;
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  return share;
}

// libxmp alone: load from memory, start, the first tick.
double LibxmpFirstTickMs(const std::vector<uint8_t>& module) {
  const double t0 = WallSeconds();
  xmp_context context = xmp_create_context();
  xmp_load_module_from_memory(context, module.data(), long(module.size()));
  xmp_start_player(context, 44100, XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED);
  xmp_play_frame(context);
  const double ms = (WallSeconds() - t0) * 1000;
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  return ms;
}

std::vector<uint8_t> ExtractedModule(uint8_t entry, const char* name) {
  issue::ExtractEntry(issue::kDataFileName, entry);
  std::ifstream in(name, std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  issue::DeleteFile(name);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s DATA_FILE [SECONDS]\n", argv[0]);
    return 2;
  }
  const double busySeconds = argc == 3 ? std::atof(argv[2]) : 10.0;
  std::filesystem::copy_file(argv[1], "zelto#3.dat", std::filesystem::copy_options::overwrite_existing);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform::ResetMachine();
  platform::host = platform::MakeHost("sdl");
  gfx::SetSvgaMode(0x101);

  const std::vector<uint8_t> loft = ExtractedModule(issue::kFirstModuleEntry, "loft.s3m");
  const std::vector<uint8_t> happy = ExtractedModule(issue::kSecondModuleEntry, "happy.s3m");

  sound::SetDefaults();
  sound::DetectDevice();
  if (sound::soundConfig.deviceNumber == sound::kDeviceNoSound) {
    std::fprintf(stderr, "no sound device (SDL_AUDIODRIVER=%s)\n", std::getenv("SDL_AUDIODRIVER"));
    return 1;
  }
  sound::soundConfig.outputMode = sound::kOutput8BitStereo;
  sound::Init();
  const double silent = IdleShare();
  sound::StartTrack(1);
  const platform::Nanos fill0 = platform::SoundFillCpu();
  const double playing = IdleShare();
  const double callbacks = double(platform::SoundFillCpu() - fill0) / 1e9 / kIdleSeconds;
  const double libxmp = LibxmpRenderShare(loft);
  std::printf(
      "idle menu, one core: %.1f%% without music, %.1f%% with music; the device's callbacks %.2f%%, "
      "libxmp's own render of the same seconds %.2f%% (ratio %.2f)\n",
      silent * 100, playing * 100, callbacks * 100, libxmp * 100, libxmp > 0 ? callbacks / libxmp : 0.0);

  double worst = 0, total = 0, peer = 0;
  for (int i = 0; i < kSwitches; ++i) {
    const uint8_t track = i % 2 == 0 ? 2 : 1;
    const platform::Nanos t0 = platform::host->Clock();
    sound::SwitchTrack(track);
    while (platform::FirstSamplesOfPlayAt() < 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double ms = double(platform::FirstSamplesOfPlayAt() - t0) / 1e6;
    worst = std::max(worst, ms);
    total += ms;
    peer += LibxmpFirstTickMs(track == 2 ? happy : loft);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  std::printf(
      "track switch to first samples at the device: %.1f ms average, %.1f ms worst over %d switches; "
      "libxmp's own load and first tick %.1f ms (ratio %.1f)\n",
      total / kSwitches, worst, kSwitches, peer / kSwitches, peer > 0 ? total / peer : 0.0);

  // SwitchTrack itself (stop, free, the module from the data file, load,
  // play) against libxmp's own load and start of the same modules on a
  // context of its own: blocks of each in turn, the median of all. (Each
  // in a block of its own: a libxmp load between two switches leaves the
  // allocator's memory to be faulted in again and doubles either's time.)
  {
    xmp_context context = xmp_create_context();
    std::vector<double> ours, theirs;
    for (int block = 0; block < kSwitchBlocks; ++block) {
      for (int i = 0; i < kSwitchesInBlock; ++i) {
        const double t0 = WallSeconds();
        sound::SwitchTrack(i % 2 == 0 ? 2 : 1);
        ours.push_back((WallSeconds() - t0) * 1000);
      }
      for (int i = 0; i < kSwitchesInBlock; ++i) {
        const std::vector<uint8_t>& module = i % 2 == 0 ? happy : loft;
        const double t0 = WallSeconds();
        xmp_load_module_from_memory(context, module.data(), long(module.size()));
        xmp_start_player(context, 44100, XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED);
        theirs.push_back((WallSeconds() - t0) * 1000);
        xmp_end_player(context);
        xmp_release_module(context);
      }
    }
    xmp_free_context(context);
    const double ourMedian = Median(ours), theirMedian = Median(theirs);
    std::printf("SwitchTrack: %.3f ms median over %zu; libxmp's own load and start %.3f ms (ratio %.2f)\n", ourMedian,
                ours.size(), theirMedian, theirMedian > 0 ? ourMedian / theirMedian : 0.0);
  }

  // Busy: fades, a picture decoded, a track switch, over and over.
  const double start = WallSeconds();
  int rounds = 0;
  issue::ExtractEntry(issue::kDataFileName, 2);
  while (WallSeconds() - start < busySeconds) {
    gfx::OpenPicture("deepsp.gif");
    gfx::LoadPicturePalette();
    gfx::SavePalette();
    gfx::BlackOut();
    gfx::StartPictureDecode();
    gfx::DrawPicture();
    gfx::ClosePicture();
    gfx::FadeIn();
    gfx::FadeToBlack();
    sound::SwitchTrack(static_cast<uint8_t>(1 + rounds % 2));
    ++rounds;
  }
  issue::DeleteFile("deepsp.gif");
  const double bufferMs = 1000.0 * 512 / 44100;
  const double longestMs = double(platform::LongestSoundFill()) / 1e6;
  std::printf(
      "busy for %.0f s (%d rounds of a picture, two fades and a switch): longest device callback %.2f ms "
      "of the %.1f ms its buffer lasts (%s)\n",
      WallSeconds() - start, rounds, longestMs, bufferMs, longestMs < bufferMs ? "no underrun" : "UNDERRUN");
  sound::Close();
  platform::host.reset();
  return 0;
}
