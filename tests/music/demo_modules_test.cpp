// The demo issue's two modules as the build made them: they load, have the
// channels the VU meter shows, play three to four minutes and loop with a
// jump, are never silent for long, do not clip, carry top for small speakers
// without booming below, rise and fall as far as each piece asks, move every
// channel, carry the header of the tracker they claim, and match their
// compositions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>

#include "compose.h"
#include "xmp_support.h"

namespace music {
namespace {

struct Demo {
  const char* module;
  const char* song;
  const char* title;
  // The left channel's share of energy it must at least have above 2 kHz,
  // and may at most have in 20-60 Hz: the slow piece darker, the bright one
  // lighter.
  double minTop;
  double maxSub;
  // How far the loudest 3-second stretch stands above the quietest tenth
  // of the piece, in dB: a build and a break, or a steady groove.
  double minRise;
};

void PrintTo(const Demo& d, std::ostream* os) { *os << d.module; }

constexpr Demo kDemos[] = {
    {"loft.s3m", "loft.song", "LOFT", 0.03, 0.08, 5.0},
    {"happy.s3m", "happy.song", "HAPPYNESS", 0.07, 0.045, 9.0},
};

std::string ModulePath(const Demo& d) { return std::string(ZELTO_MUSIC_MODULES) + "/" + d.module; }
std::string SongPath(const Demo& d) { return std::string(ZELTO_MUSIC_SOURCES) + "/" + d.song; }

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DemoModule : public ::testing::TestWithParam<Demo> {};

TEST_P(DemoModule, LoadsWithTheChannelsTheMeterShows) {
  testing::Xmp xmp;
  ASSERT_EQ(xmp.load(ModulePath(GetParam())), 0) << ModulePath(GetParam());
  const xmp_module& m = xmp.module();
  EXPECT_STREQ(m.name, GetParam().title);
  EXPECT_GE(m.chn, 8);
  EXPECT_LE(m.chn, 14) << "the music menu has 14 bars";
}

TEST_P(DemoModule, UsesVolumeSlidesVibratoAndArpeggio) {
  testing::Xmp xmp;
  ASSERT_EQ(xmp.load(ModulePath(GetParam())), 0);
  const xmp_module& m = xmp.module();
  std::set<int> effects;
  for (int p = 0; p < m.pat; ++p)
    for (int c = 0; c < m.chn; ++c)
      for (int r = 0; r < m.xxp[p]->rows; ++r) effects.insert(xmp.event(p, c, r).fxt);
  EXPECT_TRUE(effects.count(testing::kXmpVolslide));
  EXPECT_TRUE(effects.count(testing::kXmpVibrato));
  EXPECT_TRUE(effects.count(testing::kXmpS3mArpeggio));
}

TEST_P(DemoModule, PlaysThreeToFourMinutesWithoutClipping) {
  testing::Xmp xmp;
  ASSERT_EQ(xmp.load(ModulePath(GetParam())), 0);
  const testing::Render r = testing::RenderOnce(xmp, 6.0);
  EXPECT_GE(r.seconds, 180.0);
  EXPECT_LE(r.seconds, 240.0);
  EXPECT_GT(r.rmsDb, -30.0);
  EXPECT_LT(r.peak, 0.97) << "full scale is 1";
  for (size_t w = 0; w < r.windowRmsDb.size(); ++w)
    EXPECT_GT(r.windowRmsDb[w], -45.0) << "near silence from " << w * 6 << " s";
  for (size_t c = 0; c < r.maxChannelVolume.size(); ++c)
    EXPECT_GT(r.maxChannelVolume[c], 0) << "channel " << c + 1 << " never sounds";
}

// A mag tune plays on while the reader reads: the last pattern of the order
// list ends with a position jump (Bxx) back into the song, past the intro.
TEST_P(DemoModule, LoopsWithAJumpPastTheIntro) {
  testing::Xmp xmp;
  ASSERT_EQ(xmp.load(ModulePath(GetParam())), 0);
  const xmp_module& m = xmp.module();
  // The order list as stored ends with end-of-song markers (255).
  int orders = m.len;
  while (orders > 0 && m.xxo[orders - 1] >= m.pat) --orders;
  ASSERT_GT(orders, 2);
  const int last = m.xxo[orders - 1];
  std::vector<int> targets;
  for (int c = 0; c < m.chn; ++c) {
    const xmp_event& e = xmp.event(last, c, m.xxp[last]->rows - 1);
    if (e.fxt == testing::kXmpPositionJump) targets.push_back(e.fxp);
  }
  ASSERT_EQ(targets.size(), 1u) << "one jump on the last row of the last pattern";
  EXPECT_GT(targets[0], 0) << "past the intro";
  EXPECT_LT(targets[0], orders / 2);
}

TEST_P(DemoModule, RisesAndFallsAsThePieceAsks) {
  testing::Xmp xmp;
  ASSERT_EQ(xmp.load(ModulePath(GetParam())), 0);
  std::vector<double> levels = testing::RenderOnce(xmp, 3.0).windowRmsDb;
  ASSERT_GE(levels.size(), 20u);
  std::sort(levels.begin(), levels.end());
  const double rise = levels.back() - levels[levels.size() / 10];
  EXPECT_GE(rise, GetParam().minRise) << "loudest " << levels.back() << " dB, 10th percentile "
                                      << levels[levels.size() / 10] << " dB";
}

// The share of a signal's energy in [low, high] hertz, from the power
// spectrum summed over Hann windows of 4096 samples that overlap by half.
double EnergyShare(const std::vector<float>& signal, int rate, double low, double high) {
  constexpr size_t kWindow = 4096;
  std::vector<double> power(kWindow / 2 + 1, 0.0);
  std::vector<std::complex<double>> bins(kWindow);
  for (size_t start = 0; start + kWindow <= signal.size(); start += kWindow / 2) {
    for (size_t i = 0; i < kWindow; ++i)
      bins[i] = signal[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / (kWindow - 1)));
    for (size_t i = 1, j = 0; i < kWindow; ++i) {  // radix-2 FFT in place
      size_t bit = kWindow >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(bins[i], bins[j]);
    }
    for (size_t length = 2; length <= kWindow; length <<= 1) {
      const std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(length));
      for (size_t i = 0; i < kWindow; i += length) {
        std::complex<double> w = 1.0;
        for (size_t k = 0; k < length / 2; ++k, w *= step) {
          const std::complex<double> odd = bins[i + k + length / 2] * w;
          bins[i + k + length / 2] = bins[i + k] - odd;
          bins[i + k] += odd;
        }
      }
    }
    for (size_t k = 0; k <= kWindow / 2; ++k) power[k] += std::norm(bins[k]);
  }
  double total = 0.0, band = 0.0;
  for (size_t k = 1; k <= kWindow / 2; ++k) {
    const double hertz = static_cast<double>(k) * rate / kWindow;
    total += power[k];
    if (hertz >= low && hertz <= high) band += power[k];
  }
  return total > 0.0 ? band / total : 0.0;
}

// A party PA and a PC's small speakers: the hats and the lead must reach
// the top, and the kick must not bury the mix in sub-bass they cannot play.
TEST_P(DemoModule, CarriesTopForSmallSpeakersWithoutBoomingBelow) {
  testing::Xmp xmp;
  ASSERT_EQ(xmp.load(ModulePath(GetParam())), 0);
  const testing::Render r = testing::RenderOnce(xmp, 10.0, true);
  const double top = EnergyShare(r.left, r.rate, 2000.0, r.rate / 2.0);
  const double sub = EnergyShare(r.left, r.rate, 20.0, 60.0);
  EXPECT_GE(top, GetParam().minTop) << "share above 2 kHz";
  EXPECT_LE(sub, GetParam().maxSub) << "share in 20-60 Hz";
}

TEST_P(DemoModule, MatchesItsComposition) {
  EXPECT_EQ(ReadFile(ModulePath(GetParam())), BuildModuleFile(SongPath(GetParam())))
      << "the same composition must give the same bytes";
}

// Debian's command-line player: loads the module and renders a few
// seconds of it to a WAV file without a word on stderr.
TEST_P(DemoModule, PlaysInTheXmpPlayer) {
#ifndef ZELTO_XMP_PLAYER
  GTEST_SKIP() << "the xmp player was not found at configure time";
#else
  const std::string wav = ::testing::TempDir() + "zelto-" + GetParam().module + ".wav";
  const std::string err = wav + ".err";
  for (const std::string& args : {std::string("--load-only"), "--norc --nocmd -o '" + wav + "' -t 4"}) {
    const std::string command =
        std::string(ZELTO_XMP_PLAYER) + " -q " + args + " '" + ModulePath(GetParam()) + "' 2> '" + err + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string errors;
    for (uint8_t b : ReadFile(err))
      if (!std::isspace(b)) errors += static_cast<char>(b);
    EXPECT_EQ(errors, "") << command;
  }
  const std::vector<uint8_t> audio = ReadFile(wav);
  EXPECT_GE(audio.size(), 44u + 4 * 44100 * 4 * 9 / 10) << "about four seconds of 16-bit stereo";
  EXPECT_TRUE(std::any_of(audio.begin() + 44, audio.end(), [](uint8_t b) { return b != 0; }));
  std::remove(wav.c_str());
  std::remove(err.c_str());
#endif
}

// The header says Scream Tracker 3.20 wrote the file; a player that tells
// trackers apart by their fingerprints must agree.
TEST_P(DemoModule, IsNamedAsScreamTracker320ByOpenMpt) {
  if (std::system("command -v openmpt123 >/dev/null 2>&1") != 0) GTEST_SKIP() << "openmpt123 is not installed";
  const std::string out = ::testing::TempDir() + "zelto-" + GetParam().module + ".info";
  const std::string command = "openmpt123 --info '" + ModulePath(GetParam()) + "' > '" + out + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<uint8_t> bytes = ReadFile(out);
  const std::string info(bytes.begin(), bytes.end());
  EXPECT_NE(info.find("Tracker....: Scream Tracker 3.20"), std::string::npos) << info;
  std::remove(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Music, DemoModule, ::testing::ValuesIn(kDemos),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace music
