// Checks a recording of the sound device against libxmp's own render of the
// two modules at the recording's settings: the recording must be the first
// module from its start, then, from some point on to its end, the second
// module from its start. With "-" for the second module the recording is
// the first module alone, after any silence the device played before it
// started (a real device plays from the moment it opens). libxmp's render
// is scaled by the module's mixing volume / 30h as the device scales it,
// unless the last argument says the card mixes itself (the modules keep
// global volume 64).
//   wav_check FILE.wav FIRST.s3m SECOND.s3m|- RATE CHANNELS BITS [card-mixes]
#include <xmp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<unsigned char> data;
};

uint32_t Little(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool ReadWav(const char* path, Wav& wav) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> file(std::istreambuf_iterator<char>(in), {});
  if (file.size() < 44 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVEfmt ", 8) != 0 || std::memcmp(file.data() + 36, "data", 4) != 0 ||
      Little(&file[20], 2) != 1)
    return false;
  wav.channels = static_cast<int>(Little(&file[22], 2));
  wav.rate = static_cast<int>(Little(&file[24], 4));
  wav.bits = static_cast<int>(Little(&file[34], 2));
  const uint32_t size = Little(&file[40], 4);
  if (Little(&file[4], 4) != 36 + size || file.size() != 44 + size) return false;
  wav.data.assign(file.begin() + 44, file.end());
  return true;
}

// The mixing volume, byte 33h without its stereo flag, at least 10h.
int MixingVolume(const char* module) {
  std::ifstream in(module, std::ios::binary);
  const std::vector<unsigned char> file(std::istreambuf_iterator<char>(in), {});
  return file.size() > 0x33 ? std::max(file[0x33] & 0x7F, 0x10) : 0x30;
}

// One 16-bit sample scaled by mixing / 30h, rounded down and cut at 16
// bits, in the recording's format.
void PutSample(std::vector<unsigned char>& out, int sample, int mixing, int bits) {
  const long scaled = static_cast<long>(sample) * mixing;
  const long down = (scaled >= 0 ? scaled : scaled - 0x30 + 1) / 0x30;
  const int value = static_cast<int>(std::min(std::max(down, -32768L), 32767L));
  if (bits == 8) {
    out.push_back(static_cast<unsigned char>((value >> 8) + 0x80));
  } else {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
  }
}

// libxmp playing the module from its start at the recording's settings.
std::vector<unsigned char> Render(const char* module, const Wav& wav, size_t bytes, bool cardMixes) {
  xmp_context context = xmp_create_context();
  std::vector<unsigned char> out;
  if (xmp_load_module(context, module) != 0) {
    std::fprintf(stderr, "libxmp cannot load %s\n", module);
    std::exit(2);
  }
  const int mixing = cardMixes ? 0x30 : MixingVolume(module);
  xmp_start_player(context, wav.rate, wav.channels == 1 ? XMP_FORMAT_MONO : 0);
  xmp_frame_info info;
  while (out.size() < bytes && xmp_play_frame(context) == 0) {
    xmp_get_frame_info(context, &info);
    const auto* p = static_cast<const int16_t*>(info.buffer);
    for (int i = 0; i < info.buffer_size / 2; ++i) PutSample(out, p[i], mixing, wav.bits);
  }
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
  return out;
}

size_t LeadingSilence(const std::vector<unsigned char>& bytes, const Wav& wav, size_t frameBytes) {
  const unsigned char silence = wav.bits == 8 ? 0x80 : 0;
  size_t n = 0;
  while (n < bytes.size() && bytes[n] == silence) ++n;
  return n - n % frameBytes;
}

int CheckAlone(const char* path, const Wav& wav, const std::vector<unsigned char>& module, size_t frameBytes) {
  const size_t a = LeadingSilence(wav.data, wav, frameBytes), b = LeadingSilence(module, wav, frameBytes);
  const size_t rest = wav.data.size() - a;
  if (rest < size_t(wav.rate) * frameBytes || rest > module.size() - b ||
      std::memcmp(wav.data.data() + a, module.data() + b, rest) != 0) {
    std::printf("%s: %zu bytes after the silence are not the module from its start\n", path, rest);
    return 1;
  }
  std::printf("%s: %.2f s of silence, then %.2f s of the module\n", path, double(a / frameBytes) / wav.rate,
              double(rest / frameBytes) / wav.rate);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && !(argc == 8 && std::strcmp(argv[7], "card-mixes") == 0)) {
    std::fprintf(stderr, "usage: %s FILE.wav FIRST.s3m SECOND.s3m RATE CHANNELS BITS [card-mixes]\n", argv[0]);
    return 2;
  }
  const bool cardMixes = argc == 8;
  Wav wav;
  if (!ReadWav(argv[1], wav)) {
    std::printf("%s is not a complete PCM WAV file\n", argv[1]);
    return 1;
  }
  if (wav.rate != std::atoi(argv[4]) || wav.channels != std::atoi(argv[5]) || wav.bits != std::atoi(argv[6])) {
    std::printf("%s holds %d Hz, %d channels, %d bits; expected %s, %s, %s\n", argv[1], wav.rate, wav.channels,
                wav.bits, argv[4], argv[5], argv[6]);
    return 1;
  }
  const size_t frameBytes = size_t(wav.channels) * size_t(wav.bits / 8);
  std::vector<unsigned char> first = Render(argv[2], wav, wav.data.size(), cardMixes);
  if (std::strcmp(argv[3], "-") == 0) return CheckAlone(argv[1], wav, first, frameBytes);
  size_t common = 0;
  while (common < wav.data.size() && common < first.size() && wav.data[common] == first[common]) ++common;
  common -= common % frameBytes;
  if (common < size_t(wav.rate) * frameBytes) {
    std::printf("%s: only %zu bytes of the first module before it differs\n", argv[1], common);
    return 1;
  }
  // The switch lies at the end of the common part, or a little before it
  // when the second module happens to begin with the bytes the first plays
  // there.
  const std::vector<unsigned char> next = Render(argv[3], wav, wav.data.size(), cardMixes);
  for (size_t start = common; start + 8192 >= common && start > 0; start -= frameBytes) {
    const size_t rest = wav.data.size() - start;
    if (rest <= next.size() && std::memcmp(wav.data.data() + start, next.data(), rest) == 0) {
      if (rest < size_t(wav.rate) * frameBytes) {
        std::printf("%s: less than a second of the second module\n", argv[1]);
        return 1;
      }
      std::printf("%s: %.2f s of the first module, then %.2f s of the second\n", argv[1],
                  double(start / frameBytes) / wav.rate, double(rest / frameBytes) / wav.rate);
      return 0;
    }
  }
  std::printf("%s: after %zu bytes of the first module the second does not follow from its start\n", argv[1], common);
  return 1;
}
