// From composition to module: how tracks land on pattern rows, and that the
// synthesised samples sound at the pitch their notes name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "compose.h"
#include "song_parser.h"
#include "synth.h"
#include "xmp_support.h"

namespace music {
namespace {

Song SongWith(const std::string& body) {
  return ParseSong(R"(title "T"
channels 3
pan 4 8 12
instrument a "a"
  rate 8000
  length 0.2
  volume 50
  pitch C-4
  layer sine
end
instrument b "b"
  rate 8000
  length 0.2
  volume 20
  pitch C-4
  layer sine
end
)" + body,
                   "t.song");
}

TEST(Compose, PlacesTracksOnPatternRows) {
  const Song song = SongWith(R"(
track bar length=16 @a
  0 C-4
  8 E-4 v20
end
track fill length=8 @a
  2 G-4 v40
end
track two length=1 voices=2 @a
  0 C-4 E-4 v30
end
pattern p
  1   bar
  1   fill at=8 times=1
  2-3 two at=32 times=2 transpose=12 gain=0.5
  2   bar at=60 gain=1.5
  3   bar at=56 times=1 @b gain=2
end
order p
)");
  const S3mModule m = ComposeModule(song);
  const auto& rows = m.patterns[0].rows;
  // The bar tiles over the pattern from row 0 ...
  for (int row : {0, 16, 32, 48}) EXPECT_EQ(rows[row][0].note, 0x40) << row;
  for (int row : {24, 40, 56}) EXPECT_EQ(rows[row][0].note, 0x44) << row;
  // ... and the fill replaces rows 8..15 wholly, its empty rows included.
  EXPECT_EQ(rows[8][0].note, kNoNote);
  EXPECT_EQ(rows[10][0].note, 0x47);
  EXPECT_EQ(rows[10][0].volume, 40);
  // Two voices side by side, twice from row 32, an octave up, at half volume.
  for (int row : {32, 33}) {
    EXPECT_EQ(rows[row][1].note, 0x50) << row;
    EXPECT_EQ(rows[row][2].note, 0x54) << row;
    EXPECT_EQ(rows[row][1].volume, 15) << row;
  }
  EXPECT_EQ(rows[34][1].note, kNoNote) << "times=2 of a one-row track";
  // A placement that runs off the pattern is cut; gain scales the
  // instrument's default volume where a note gives none.
  EXPECT_EQ(rows[60][1].note, 0x40);
  EXPECT_EQ(rows[60][1].volume, 64) << "50 * 1.5, capped";
  EXPECT_EQ(rows[60][1].instrument, 1);
  // Another instrument takes the notes, at its own default volume.
  EXPECT_EQ(rows[56][2].instrument, 2);
  EXPECT_EQ(rows[56][2].volume, 40);
  std::vector<int> third;
  for (int row = 0; row < kRowsPerPattern; ++row)
    if (rows[row][2].note != kNoNote) third.push_back(row);
  EXPECT_EQ(third, (std::vector<int>{32, 33, 56})) << "the bar's E-4 falls off the pattern end";
}

TEST(Compose, RejectsATranspositionOffTheKeyboard) {
  const Song song = SongWith(R"(
track hi @a
  0 A-7
end
pattern p
  1 hi transpose=3
end
order p
)");
  try {
    ComposeModule(song);
    ADD_FAILURE() << "no error";
  } catch (const SongError& e) {
    EXPECT_EQ(e.Line(), 23);
  }
}

// The frequency of a steady tone from its upward zero crossings.
double MeasuredFrequency(const std::vector<float>& s, int rate, size_t from, size_t to) {
  size_t first = 0, last = 0;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  return crossings < 2 ? 0.0 : (crossings - 1) * static_cast<double>(rate) / (last - first);
}

// A one-note song played by libxmp.
std::vector<float> PlayNote(const std::string& instrument, const std::string& note) {
  const Song song = ParseSong("title \"T\"\nchannels 1\npan 7\n" + instrument + "track t @i\n  0 " + note +
                                  " v64\nend\npattern p\n  1 t\nend\norder p\n",
                              "t.song");
  testing::Xmp xmp;
  EXPECT_EQ(xmp.load(WriteS3m(ComposeModule(song))), 0);
  return testing::RenderOnce(xmp, 1.0, true).left;
}

TEST(Synth, NotesSoundAtTheirPitch) {
  struct Case {
    const char* what;
    const char* instrument;
    const char* note;
    double hz;
  };
  const Case cases[] = {
      {"one-shot at its own pitch", "instrument i \"i\"\n rate 22050\n length 1\n pitch A-4\n layer sine\nend\n", "A-4",
       440.0},
      {"one-shot an octave and a fifth up",
       "instrument i \"i\"\n rate 16000\n length 1\n pitch C-4\n layer sine\nend\n", "G-5", 783.99},
      {"looped bass", "instrument i \"i\"\n rate 11025\n length 0.8\n loop 0.3\n pitch C-2\n layer sine\nend\n", "A-1",
       55.0},
      {"looped lead", "instrument i \"i\"\n rate 22050\n length 0.6\n loop 0.2\n pitch C-5\n layer sine\nend\n", "E-5",
       659.26},
      {"looped, played a fifth down",
       "instrument i \"i\"\n rate 16000\n length 1\n loop 0.5\n pitch C-4\n layer sine\nend\n", "F-3", 174.61},
  };
  for (const Case& c : cases) {
    const std::vector<float> left = PlayNote(c.instrument, c.note);
    ASSERT_GT(left.size(), 44100u / 2) << c.what;
    const double hz = MeasuredFrequency(left, 44100, 4410, 44100 / 2 + 4410);
    EXPECT_NEAR(hz / c.hz, 1.0, 0.003) << c.what << ": " << hz << " Hz";
  }
}

TEST(Synth, LoopsJoinWithoutAStep) {
  // A low sine changes little from one sample to the next; a loop whose
  // end does not meet its start shows as a jump far larger than that.
  Instrument ins;
  ins.id = "seam";
  ins.rate = 16000;
  ins.length = 1.3;
  ins.loopStart = 0.4;
  ins.pitch = 31;  // G-2, about 98 Hz: not a whole number of cycles in the loop unless snapped
  Layer sine;
  sine.wave = Wave::Sine;
  ins.layers = {sine, sine};
  ins.layers[1].ratio = 3;
  ins.layers[1].amp = 0.3;
  const RenderedSample r = RenderInstrument(ins, "t.song");
  ASSERT_TRUE(r.loop);
  int largestStep = 0;
  for (uint32_t i = r.loopStart + 1; i < r.loopEnd; ++i)
    largestStep = std::max(largestStep, std::abs(r.pcm[i] - r.pcm[i - 1]));
  const int seam = std::abs(r.pcm[r.loopStart] - r.pcm[r.loopEnd - 1]);
  EXPECT_LE(seam, largestStep + 1);
  EXPECT_GT(largestStep, 0);
}

TEST(Synth, SameRecipeSameSamples) {
  Instrument ins;
  ins.id = "noise";
  ins.rate = 8000;
  ins.length = 0.3;
  Layer noise;
  noise.wave = Wave::Noise;
  noise.bandpass = 1000;
  noise.decay = 0.1;
  ins.layers = {noise};
  const RenderedSample a = RenderInstrument(ins, "t.song");
  EXPECT_EQ(a.pcm, RenderInstrument(ins, "t.song").pcm);
  ins.id = "other";  // the noise is seeded by the instrument's name
  EXPECT_NE(a.pcm, RenderInstrument(ins, "t.song").pcm);
}

}  // namespace
}  // namespace music
