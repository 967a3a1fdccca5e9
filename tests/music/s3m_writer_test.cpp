// The S3M writer: the bytes of the format where a reader is strict about
// them, and a round trip through libxmp for everything it reads back.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "s3m.h"
#include "xmp_support.h"

namespace music {
namespace {

using testing::Xmp;

S3mCell NoteCell(uint8_t note, uint8_t instrument, int volume = kNoVolume, char effect = 0, uint8_t info = 0) {
  S3mCell c;
  c.note = note;
  c.instrument = instrument;
  c.volume = volume;
  if (effect) c.command = EffectCommand(effect);
  c.info = info;
  return c;
}

S3mSample Sample(const std::string& name, size_t length, bool sixteenBit) {
  S3mSample s;
  s.name = name;
  s.dosName = "TEST.SMP";
  s.sixteenBit = sixteenBit;
  for (size_t i = 0; i < length; ++i) {
    const int v = static_cast<int>(i * 37 % 256) - 128;
    s.pcm.push_back(static_cast<int16_t>(sixteenBit ? v * 251 : v));
  }
  return s;
}

// Three channels, two patterns, a looped 8-bit and a one-shot 16-bit sample.
S3mModule SmallModule() {
  S3mModule m;
  m.title = "ROUND TRIP";
  m.initialSpeed = 4;
  m.initialTempo = 140;
  m.channels = 3;
  m.pan = {2, 13, 8};
  m.orders = {1, 0, 1};
  m.samples.push_back(Sample("looped eight", 1000, false));
  m.samples[0].volume = 40;
  m.samples[0].loop = true;
  m.samples[0].loopStart = 200;
  m.samples[0].loopEnd = 1000;
  m.samples[0].c2spd = 16726;  // an octave above the usual 8363
  m.samples.push_back(Sample("sixteen", 300, true));
  m.patterns.resize(2);
  return m;
}

uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

TEST(S3mWriter, PacksARowAsScreamTrackerDoes) {
  S3mPattern p;
  p.rows[0][2] = NoteCell(0x40, 1, 32, 'D', 0x04);
  p.rows[1][0].volume = 0;
  const std::vector<uint8_t> packed = PackPattern(p, 4);
  // length word, channel 2 with note+instrument, volume and effect, end of
  // row; channel 0 with volume only, end of row; then 62 empty rows.
  const std::vector<uint8_t> head = {0xE2, 0x40, 0x01, 32, 4, 0x04, 0, 0x40, 0, 0};
  ASSERT_EQ(packed.size(), 2 + head.size() + 62);
  EXPECT_EQ(Word(packed, 0), packed.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), packed.begin() + 2));
  EXPECT_TRUE(std::all_of(packed.begin() + 2 + head.size(), packed.end(), [](uint8_t b) { return b == 0; }));
}

TEST(S3mWriter, LaysOutHeaderParapointersAndInstruments) {
  const std::vector<uint8_t> f = WriteS3m(SmallModule());
  EXPECT_EQ(std::string(f.begin(), f.begin() + 10), "ROUND TRIP");
  EXPECT_EQ(f[0x1C], 0x1A);
  EXPECT_EQ(f[0x1D], 16);
  EXPECT_EQ(std::string(f.begin() + 0x2C, f.begin() + 0x30), "SCRM");
  EXPECT_EQ(Word(f, 0x2A), 2) << "samples are stored unsigned";
  EXPECT_EQ(f[0x33] & 0x80, 0x80) << "stereo";
  EXPECT_EQ(f[0x35], 0xFC) << "a pan table follows";
  // What Scream Tracker 3.20 itself writes, by which players name it.
  EXPECT_EQ(Word(f, 0x28), 0x1320);
  EXPECT_EQ(Word(f, 0x26), 0) << "no flags";
  EXPECT_EQ(f[0x34], 16) << "GUS click removal";
  const int orders = Word(f, 0x20);
  EXPECT_EQ(orders % 2, 0);
  EXPECT_EQ(f[0x60 + 3], 255) << "end of song after the three orders";
  // Channel settings: pan 2 takes L1, pans 13 and 8 take R1 and R2.
  EXPECT_EQ(f[0x40], 0);
  EXPECT_EQ(f[0x41], 8);
  EXPECT_EQ(f[0x42], 9);
  EXPECT_EQ(f[0x43], 255);
  const size_t pointers = 0x60 + orders;
  for (int i = 0; i < 2; ++i) {
    const size_t at = Word(f, pointers + 2 * i) * 16u;
    ASSERT_LT(at + 80, f.size());
    EXPECT_EQ(f[at], 1) << "PCM instrument " << i;
    EXPECT_EQ(std::string(f.begin() + at + 0x4C, f.begin() + at + 0x50), "SCRS");
    EXPECT_EQ(Word(f, at + 0x28), 1) << "the GUS address the tracker's Sound Blaster driver writes";
    const size_t data = (f[at + 0x0D] << 16 | Word(f, at + 0x0E)) * 16u;
    EXPECT_LT(data, f.size());
  }
  const size_t pan = pointers + 2 * 2 + 2 * 2;
  EXPECT_EQ(f[pan], 0x20 | 2);
  EXPECT_EQ(f[pan + 2], 0x20 | 8);
}

TEST(S3mWriter, HeaderAndSamplesRoundTripThroughLibxmp) {
  const S3mModule m = SmallModule();
  Xmp xmp;
  ASSERT_EQ(xmp.load(WriteS3m(m)), 0);
  const xmp_module& x = xmp.module();
  EXPECT_STREQ(x.name, "ROUND TRIP");
  EXPECT_EQ(x.chn, 3);
  EXPECT_EQ(x.spd, 4);
  EXPECT_EQ(x.bpm, 140);
  EXPECT_EQ(x.xxo[0], 1);
  EXPECT_EQ(x.xxo[1], 0);
  EXPECT_EQ(x.xxo[2], 1);
  EXPECT_EQ(x.xxo[3], 0xFF);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(x.xxc[c].pan, m.pan[c] << 4) << "channel " << c;
  ASSERT_EQ(x.ins, 2);
  EXPECT_STREQ(x.xxi[0].name, "looped eight");
  EXPECT_EQ(x.xxi[0].sub[0].vol, 40);
  EXPECT_EQ(x.xxi[0].sub[0].xpo, 12) << "C-4 rate 16726 plays an octave up";

  const xmp_sample& looped = x.xxs[0];
  EXPECT_EQ(looped.len, 1000);
  EXPECT_EQ(looped.lps, 200);
  EXPECT_EQ(looped.lpe, 1000);
  EXPECT_TRUE(looped.flg & XMP_SAMPLE_LOOP);
  EXPECT_FALSE(looped.flg & XMP_SAMPLE_16BIT);
  for (size_t i = 0; i < m.samples[0].pcm.size(); ++i)
    ASSERT_EQ(static_cast<int8_t>(looped.data[i]), m.samples[0].pcm[i]) << "8-bit sample at " << i;

  const xmp_sample& wide = x.xxs[1];
  EXPECT_EQ(wide.len, 300);
  EXPECT_TRUE(wide.flg & XMP_SAMPLE_16BIT);
  EXPECT_FALSE(wide.flg & XMP_SAMPLE_LOOP);
  for (size_t i = 0; i < m.samples[1].pcm.size(); ++i) {
    int16_t v;
    std::memcpy(&v, wide.data + 2 * i, 2);
    ASSERT_EQ(v, m.samples[1].pcm[i]) << "16-bit sample at " << i;
  }
}

struct CellCase {
  const char* what;
  int row;
  int channel;
  S3mCell cell;
  int note, ins, vol, fxt, fxp;  // the libxmp event expected
};

TEST(S3mWriter, PatternCellsRoundTripThroughLibxmp) {
  const CellCase cases[] = {
      {"note and instrument", 0, 0, NoteCell(0x40, 1), 13 + 48, 1, 0, 0, 0},
      {"note, volume", 1, 1, NoteCell(0x59, 2, 33), 13 + 5 * 12 + 9, 2, 34, 0, 0},
      {"volume 0", 2, 2, NoteCell(0x30, 1, 0), 13 + 36, 1, 1, 0, 0},
      {"volume slide", 3, 0, NoteCell(kNoNote, 0, kNoVolume, 'D', 0x04), 0, 0, 0, testing::kXmpVolslide, 0x04},
      {"vibrato", 4, 1, NoteCell(kNoNote, 0, kNoVolume, 'H', 0x24), 0, 0, 0, testing::kXmpVibrato, 0x24},
      {"arpeggio", 5, 2, NoteCell(0x47, 1, 20, 'J', 0x37), 13 + 55, 1, 21, testing::kXmpS3mArpeggio, 0x37},
      {"tone portamento", 6, 0, NoteCell(0x52, 1, kNoVolume, 'G', 0x10), 13 + 62, 1, 0, testing::kXmpToneporta, 0x10},
      {"note delay", 7, 1, NoteCell(0x40, 2, kNoVolume, 'S', 0xD2), 13 + 48, 2, 0, testing::kXmpExtended, 0xD2},
      {"set speed", 8, 2, NoteCell(kNoNote, 0, kNoVolume, 'A', 0x03), 0, 0, 0, testing::kXmpS3mSpeed, 0x03},
      {"note cut", 9, 0, NoteCell(kNoteCut, 0), XMP_KEY_OFF, 0, 0, 0, 0},
      {"last row, last channel", 63, 2, NoteCell(0x7B, 2, 64), 13 + 7 * 12 + 11, 2, 65, 0, 0},
  };
  S3mModule m = SmallModule();
  for (const CellCase& c : cases) m.patterns[1].rows[c.row][c.channel] = c.cell;
  Xmp xmp;
  ASSERT_EQ(xmp.load(WriteS3m(m)), 0);
  for (const CellCase& c : cases) {
    const xmp_event& e = xmp.event(1, c.channel, c.row);
    EXPECT_EQ(e.note, c.note) << c.what;
    EXPECT_EQ(e.ins, c.ins) << c.what;
    EXPECT_EQ(e.vol, c.vol) << c.what;
    EXPECT_EQ(e.fxt, c.fxt) << c.what;
    EXPECT_EQ(e.fxp, c.fxp) << c.what;
  }
  // Nothing else in the pattern: a packing slip would move cells around.
  int filled = 0;
  for (int row = 0; row < 64; ++row)
    for (int ch = 0; ch < 3; ++ch) {
      const xmp_event& e = xmp.event(1, ch, row);
      filled += (e.note || e.ins || e.vol || e.fxt || e.fxp) ? 1 : 0;
    }
  EXPECT_EQ(filled, static_cast<int>(std::size(cases)));
}

TEST(S3mWriter, RejectsWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    void (*breakIt)(S3mModule&);
  };
  const Case cases[] = {
      {"title of 28 characters", [](S3mModule& m) { m.title = std::string(28, 'x'); }},
      {"no channel", [](S3mModule& m) { m.channels = 0; }},
      {"17 channels", [](S3mModule& m) { m.channels = 17; }},
      {"nine channels on the left",
       [](S3mModule& m) {
         m.channels = 9;
         m.pan.fill(3);
       }},
      {"order of a missing pattern", [](S3mModule& m) { m.orders.push_back(2); }},
      {"sample over 64000 bytes", [](S3mModule& m) { m.samples[1].pcm.resize(32001); }},
      {"loop past the sample end", [](S3mModule& m) { m.samples[0].loopEnd = 1001; }},
      {"C-4 rate above 16 bits", [](S3mModule& m) { m.samples[0].c2spd = 70000; }},
      {"8-bit value out of range", [](S3mModule& m) { m.samples[0].pcm[5] = 200; }},
      {"note in an unused channel", [](S3mModule& m) { m.patterns[0].rows[0][5] = NoteCell(0x40, 1); }},
      {"semitone 12", [](S3mModule& m) { m.patterns[0].rows[0][0] = NoteCell(0x4C, 1); }},
      {"volume 65", [](S3mModule& m) { m.patterns[0].rows[0][0] = NoteCell(0x40, 1, 65); }},
  };
  for (const Case& c : cases) {
    S3mModule m = SmallModule();
    c.breakIt(m);
    EXPECT_THROW(WriteS3m(m), std::invalid_argument) << c.what;
  }
}

}  // namespace
}  // namespace music
