// The composition reader: what a well-formed song turns into, and that a
// fault names the file and line it is on.
#include <gtest/gtest.h>

#include "song_parser.h"

namespace music {
namespace {

// A song with one of everything; `extra` lines go at the end.
std::string SongText(const std::string& extra = "") {
  return R"(# a test song
title "TEST"
speed 5
tempo 100
channels 4
pan 3 12 4 11

instrument tone "a tone"
  rate 8000
  length 0.5
  pitch C-4
  layer sine decay=0.1
end

track beat length=8 @tone
  steps x.X.-... C-4 v40
end

track chords voices=2 @tone
  0    C-4 E-4:SD1 v30
  4-6  .   .  D02
  8    .   G-4
  10,12 C-5 . H24
end

pattern a
  1   beat
  3-4 chords transpose=2 gain=0.5
end

order a a
)" + extra;
}

TEST(SongParser, ReadsSettingsInstrumentsTracksPatternsAndOrder) {
  const Song s = ParseSong(SongText(), "test.song");
  EXPECT_EQ(s.title, "TEST");
  EXPECT_EQ(s.speed, 5);
  EXPECT_EQ(s.tempo, 100);
  EXPECT_EQ(s.channels, 4);
  EXPECT_EQ(s.pan[1], 12);
  ASSERT_EQ(s.instruments.size(), 1u);
  EXPECT_EQ(s.instruments[0].pitch, 48);
  ASSERT_EQ(s.instruments[0].layers.size(), 1u);
  EXPECT_DOUBLE_EQ(s.instruments[0].layers[0].decay, 0.1);
  EXPECT_EQ(s.order, (std::vector<int>{0, 0}));

  // steps: x plays at the given volume, X 16 louder, - at half volume.
  const Track& beat = s.tracks[0];
  ASSERT_EQ(beat.rows.size(), 8u);
  EXPECT_EQ(beat.rows[0][0].volume, 40);
  EXPECT_EQ(beat.rows[2][0].volume, 56);
  EXPECT_EQ(beat.rows[4][0].volume, 20);
  EXPECT_EQ(beat.rows[1][0].kind, NoteKind::None);
  EXPECT_EQ(beat.rows[4][0].instrument, 0);

  const Track& chords = s.tracks[1];
  EXPECT_EQ(chords.rows[0][1].note, 52);
  EXPECT_EQ(chords.rows[0][1].effect, 'S');
  EXPECT_EQ(chords.rows[0][1].param, 0xD1) << "a voice's own effect";
  EXPECT_EQ(chords.rows[0][0].effect, 0);
  for (int row = 4; row <= 6; ++row)
    for (int v = 0; v < 2; ++v)
      EXPECT_EQ(chords.rows[row][v].effect, 'D') << "a line without notes reaches every voice";
  EXPECT_EQ(chords.rows[8][1].note, 55);
  EXPECT_EQ(chords.rows[8][0].kind, NoteKind::None) << "a held voice is left alone";
  EXPECT_EQ(chords.rows[12][0].effect, 'H');
  EXPECT_EQ(chords.rows[12][1].effect, 0) << "effects go with the line's notes";

  const Placement& p = s.patterns[0].placements[1];
  EXPECT_EQ(p.channel, 2);
  EXPECT_EQ(p.transpose, 2);
  EXPECT_DOUBLE_EQ(p.gain, 0.5);
}

TEST(SongParser, NamesFileAndLineOfAFault) {
  struct Case {
    std::string text;
    std::string expected;  // the start of what()
  };
  const std::string base = SongText();
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = base;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const Case cases[] = {
      {SongText("bogus 1\n"), "test.song:32: unknown statement 'bogus'"},
      {replace("speed 5", "speed fast"), "test.song:3: speed must be a whole number, not 'fast'"},
      {replace("tempo 100", "tempo 20"), "test.song:4: tempo must be 33..255, not 20"},
      {replace("pan 3 12 4 11", "pan 3 12 4"), "test.song:6: 'pan' needs one position per channel (4)"},
      {replace("  layer sine decay=0.1", "  layer sine decay=0.1 colour=red"),
       "test.song:12: unknown layer key 'colour'"},
      {replace("  layer sine decay=0.1", "  layer organ"), "test.song:12: unknown wave 'organ'"},
      {replace("  length 0.5", "  length 9"), "test.song:13: instrument 'tone' makes a sample longer than 64000 bytes"},
      {replace("  length 0.5", "  length 0.5\n  loop 0.2\n  layer sine sweep=2"),
       "test.song:12: a pitch sweep cannot loop"},
      {replace("  length 0.5", "  length 0.5\n  loop 0.2\n  layer sine attack=0.3"),
       "test.song:12: the attack must end before"},
      {replace("x.X.-...", "x.X.o..."), "test.song:16: unknown step character 'o'"},
      {replace("  0    C-4 E-4:SD1 v30", "  0    C-4 H-4 v30"), "test.song:20: expected a note like C-4"},
      {replace("  0    C-4 E-4:SD1 v30", "  0    C-4 E#4 v30"), "test.song:20: expected a note like C-4"},
      {replace("  0    C-4 E-4:SD1 v30", "  0    C-4 v30"),
       "test.song:20: expected a note like C-4, '.' or '^^', not 'v30'"},
      {replace("  0    C-4 E-4:SD1 v30", "  0    C-4 E-4 v30 d04"),
       "test.song:20: expected @instrument, vNN or an effect"},
      {replace("  0    C-4 E-4:SD1 v30", "  0    C-4 E-4 v30 D04 H24"), "test.song:20: only one effect fits in a cell"},
      {replace("  0    C-4 E-4:SD1 v30", "  0    C-4 E-4 @drum"), "test.song:20: unknown instrument 'drum'"},
      {replace("  8    .   G-4", "  5    .   G-4"), "test.song:22: row 5 is given twice"},
      {replace("  8    .   G-4", "  8    .   G-4 v65"), "test.song:22: volume must be 0..64, not 65"},
      {replace("  10,12 C-5 . H24", "  10,12 C-5 . H24\n  8 C-4 C-4"), "test.song:24: row 8 is given twice"},
      {replace("track chords voices=2 @tone", "track chords voices=2"), "test.song:20: note without an instrument"},
      {replace("  3-4 chords", "  3 chords"), "test.song:28: track 'chords' has 2 voices but 1 channel is given"},
      {replace("  3-4 chords", "  4-5 chords"), "test.song:28: channel 5 is beyond the song's 4 channels"},
      {replace("  1   beat", "  1   drums"), "test.song:27: unknown track 'drums'"},
      {replace("order a a", "order a b"), "test.song:31: unknown pattern 'b'"},
      {replace("pattern a\n", "pattern a\nend\npattern b\n"), "test.song:27: pattern places no track"},
      {replace("title \"TEST\"", "title TEST"), "test.song:2: the title goes in double quotes"},
      {replace("title \"TEST\"", "title \"TEST"), "test.song:2: unterminated quoted text"},
      {replace("  steps x.X.-... C-4 v40\nend\n", "  steps x.X.-... C-4 v40\n"),
       "test.song:18: 'track' inside a block: the block opened on line 15 has no 'end'"},
      {replace("order a a\n", ""), "test.song:30: the song has no order list"},
      {SongText("track open\n"), "test.song:32: block opened here has no 'end'"},
  };
  for (const Case& c : cases) {
    try {
      ParseSong(c.text, "test.song");
      ADD_FAILURE() << "no error for: " << c.expected;
    } catch (const SongError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.expected.size()), c.expected);
    }
  }
}

TEST(SongParser, ReadsNoteNames) {
  const std::pair<const char*, int> cases[] = {
      {"C-0", 0},  {"C-4", 48}, {"C#4", 49}, {"A-4", 57}, {"F#2", 30}, {"B-7", 95}, {"E#4", -1},
      {"B#3", -1}, {"H-4", -1}, {"C-8", -1}, {"c-4", -1}, {"C4", -1},  {"Cb4", -1},
  };
  for (const auto& [text, note] : cases) EXPECT_EQ(ParseNoteName(text), note) << text;
}

TEST(SongParser, ReportsAMissingFile) { EXPECT_THROW(LoadSong("no/such/file.song"), SongError); }

}  // namespace
}  // namespace music
