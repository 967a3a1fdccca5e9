// The demo issue's two modules as the build made them: they load, have the
// channels the VU meter shows, play long enough, are never silent for long,
// do not clip, move every channel, and match their compositions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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
};

void PrintTo(const Demo& d, std::ostream* os) { *os << d.module; }

constexpr Demo kDemos[] = {
    {"loft.s3m", "loft.song", "LOFT"},
    {"happy.s3m", "happy.song", "HAPPYNESS"},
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

TEST_P(DemoModule, PlaysOverNinetySecondsOfSoundWithoutClipping) {
  testing::Xmp xmp;
  ASSERT_EQ(xmp.load(ModulePath(GetParam())), 0);
  const testing::Render r = testing::RenderOnce(xmp, 6.0);
  EXPECT_GE(r.seconds, 90.0);
  EXPECT_GT(r.rmsDb, -30.0);
  EXPECT_LT(r.peak, 0.97) << "full scale is 1";
  for (size_t w = 0; w < r.windowRmsDb.size(); ++w)
    EXPECT_GT(r.windowRmsDb[w], -45.0) << "near silence from " << w * 6 << " s";
  for (size_t c = 0; c < r.maxChannelVolume.size(); ++c)
    EXPECT_GT(r.maxChannelVolume[c], 0) << "channel " << c + 1 << " never sounds";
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

INSTANTIATE_TEST_SUITE_P(Music, DemoModule, ::testing::ValuesIn(kDemos),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace music
