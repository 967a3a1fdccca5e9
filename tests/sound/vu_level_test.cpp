// The VU level of each channel, tick by tick, for a module whose notes,
// volumes, slides and global volume are known: it jumps to the volume at a
// note start, drops by 1 a tick, follows the volume down, and is scaled by
// the global volume / 64; and what the device plays under a global volume,
// against openmpt123's renders of the same modules.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "s3m.h"
#include "sound_fixture.h"

namespace {

using namespace music;

S3mCell Note(uint8_t instrument, int volume, char effect = 0, uint8_t info = 0) {
  S3mCell cell;
  cell.note = 0x40;  // C-4
  cell.instrument = instrument;
  cell.volume = volume;
  if (effect) cell.command = EffectCommand(effect);
  cell.info = info;
  return cell;
}

S3mCell Effect(char effect, uint8_t info, int volume = kNoVolume) {
  S3mCell cell;
  cell.command = EffectCommand(effect);
  cell.info = info;
  cell.volume = volume;
  return cell;
}

// Speed 3: three ticks a row. Channel 0 walks through the cases one row
// each; channel 1 plays a note through the drop to half global volume and
// is cut.
std::vector<uint8_t> LevelModule() {
  S3mModule m;
  m.title = "VU LEVELS";
  m.initialSpeed = 3;
  m.channels = 2;
  S3mSample s;
  s.name = "square";
  s.dosName = "SQUARE.SMP";
  s.volume = 50;
  for (int i = 0; i < 4000; ++i) s.pcm.push_back(static_cast<int16_t>(i % 32 < 16 ? 90 : -90));
  s.loop = true;
  s.loopEnd = 4000;
  m.samples.push_back(s);
  S3mPattern p{};
  p.rows[0][0] = Note(1, 40);                    // a note at volume 40
  p.rows[1][0] = Effect('D', 0x04);              // slides down 4 a tick after tick 0
  p.rows[2][0] = Note(1, kNoVolume, 'S', 0xD1);  // starts at tick 1 at the sample's 50
  p.rows[3][0].volume = 20;                      // the volume column alone
  p.rows[4][0] = Note(0, 64, 'G', 0x10);         // glides: no new note, volume 64
  p.rows[5][0] = Effect('V', 0x20);              // global volume 32
  p.rows[4][1] = Note(1, 64);
  p.rows[6][1].note = kNoteCut;
  m.patterns.push_back(p);
  m.orders = {0};
  return WriteS3m(m);
}

struct TickLevels {
  int channel0, channel1;
};

TEST_F(SoundTest, LevelFollowsNotesSlidesAndGlobalVolumeTickByTick) {
  test_support::WriteFile("LEVELS.S3M", LevelModule());
  ASSERT_TRUE(platform::audio::Open({44100, true, false}));
  ASSERT_TRUE(platform::audio::LoadModule("levels.s3m"));  // found without regard to case
  platform::audio::Play();
  const TickLevels expected[] = {
      {40, 0},  {39, 0},  {38, 0},   // note at 40, then 1 a tick
      {37, 0},  {36, 0},  {32, 0},   // the slide: 40, 36, 32; the level follows it down
      {31, 0},  {50, 0},  {49, 0},   // the delayed note jumps at tick 1
      {20, 0},  {19, 0},  {18, 0},   // the volume drops to 20: straight down to it
      {17, 64}, {16, 63}, {15, 62},  // a glide to volume 64 is no note start: no jump up
      {7, 30},  {6, 30},  {6, 29},   // global volume 32: levels 14, 13, 12 and 61, 60, 59 halved
      {5, 0},   {5, 0},   {4, 0},    // the note cut takes channel 1 to 0
  };
  int tick = 0;
  for (const TickLevels& want : expected) {
    platform::PlaySoundTick();
    platform::audio::ChannelLevels levels;
    platform::audio::Snapshot(levels);
    ASSERT_EQ(levels.channelCount, 2);
    EXPECT_EQ(levels.level[0], want.channel0) << "tick " << tick;
    EXPECT_EQ(levels.level[1], want.channel1) << "tick " << tick;
    ++tick;
  }
}

// A square wave of `frames` frames at 8363 Hz, played once or looped.
S3mSample ToneSample(int frames, int16_t amplitude, bool loop) {
  S3mSample s;
  s.name = "tone";
  s.dosName = "TONE.SMP";
  for (int i = 0; i < frames; ++i) s.pcm.push_back(static_cast<int16_t>(i % 20 < 10 ? amplitude : -amplitude));
  s.loop = loop;
  s.loopEnd = loop ? static_cast<uint32_t>(frames) : 0;
  return s;
}

// One channel, one note at volume 64 on row 0 of a module at speed 6: a
// sample of `frames` frames played once (or looped), and what else row 0 and
// the header hold.
std::vector<uint8_t> OneNoteModule(int frames, bool loop, uint8_t headerGlobalVolume, uint8_t globalVolumeCommand) {
  S3mModule m;
  m.title = "ONE NOTE";
  m.channels = 1;
  m.globalVolume = headerGlobalVolume;
  m.samples.push_back(ToneSample(frames, 100, loop));
  S3mPattern p{};
  p.rows[0][0] = globalVolumeCommand ? Note(1, 64, 'V', globalVolumeCommand) : Note(1, 64);
  m.patterns.push_back(p);
  m.orders = {0};
  return WriteS3m(m);
}

// A one-shot sample's end is no trigger: the bar goes on falling one a
// tick. The global volume, from the header or a V on the note's own row,
// scales the level once.
TEST_F(SoundTest, LevelFallsOnPastASamplesEndAndIsScaledOnceByTheGlobalVolume) {
  struct Case {
    const char* what;
    std::vector<uint8_t> module;
    int first;  // the level at the note's first tick
  };
  // 2000 frames at 8363 Hz end within the 13th tick of 20 ms.
  const Case cases[] = {
      {"a one-shot sample that ends", OneNoteModule(2000, false, 64, 0), 64},
      {"a looped sample", OneNoteModule(2000, true, 64, 0), 64},
      {"global volume 32 in the header", OneNoteModule(2000, false, 32, 0), 32},
      {"V20 on the note's row", OneNoteModule(2000, false, 64, 0x20), 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::WriteFile("one.s3m", c.module);
    ASSERT_TRUE(platform::audio::Open({44100, true, true}));
    ASSERT_TRUE(platform::audio::LoadModule("one.s3m"));
    platform::audio::Play();
    for (int tick = 0; tick < 40; ++tick) {
      platform::PlaySoundTick();
      platform::audio::ChannelLevels levels;
      platform::audio::Snapshot(levels);
      EXPECT_EQ(levels.level[0], std::max(64 - tick, 0) * c.first / 64) << "tick " << tick;
    }
    platform::audio::Close();
  }
}

// One note at volume 40 on a one-shot sample that ends within tick 13, at
// speed 3; at row 6 (tick 18, long after the end) `later` on the same
// channel, and `next` on row 7.
std::vector<uint8_t> EndedNoteModule(const S3mCell& later, const S3mCell& next = {}) {
  S3mModule m;
  m.title = "ENDED NOTE";
  m.initialSpeed = 3;
  m.channels = 1;
  m.samples.push_back(ToneSample(2000, 100, false));
  S3mPattern p{};
  p.rows[0][0] = Note(1, 40);
  p.rows[6][0] = later;
  p.rows[7][0] = next;
  m.patterns.push_back(p);
  m.orders = {0};
  return WriteS3m(m);
}

S3mCell VolumeOnly(int volume) {
  S3mCell cell;
  cell.volume = volume;
  return cell;
}

// After a one-shot sample has ended the bar falls on one a tick, and goes
// straight down to a volume lowered then: by the volume column, by a slide
// (its memory too) or by a note cut. A volume raised then does not lift it.
TEST_F(SoundTest, LevelFollowsAVolumeLoweredAfterAOneShotSampleEnded) {
  struct Case {
    const char* what;
    std::vector<uint8_t> module;
    std::vector<int> fromTick18;  // the levels at ticks 18, 19, ...
  };
  const Case cases[] = {
      {"nothing more", EndedNoteModule({}), {22, 21, 20, 19, 18, 17}},
      {"volume column 10", EndedNoteModule(VolumeOnly(10)), {10, 9, 8, 7, 6, 5}},
      {"volume column 64", EndedNoteModule(VolumeOnly(64)), {22, 21, 20, 19, 18, 17}},
      // D0F: 40, 25, 10 over the row; D00 goes on from the memory: 10, 0.
      {"D0F, then D00", EndedNoteModule(Effect('D', 0x0F), Effect('D', 0x00)), {22, 21, 10, 9, 0, 0}},
      // DF8 slides 8 down at the row's first tick only, after the volume
      // column: 24 - 8, then 16 - 8.
      {"volume column 24 and DF8, then DF8",
       EndedNoteModule(Effect('D', 0xF8, 24), Effect('D', 0xF8)),
       {16, 15, 14, 8, 7, 6}},
      {"volume column 20 and K04", EndedNoteModule(Effect('K', 0x04, 20)), {20, 16, 12, 11, 10, 9}},
      {"SC2", EndedNoteModule(Effect('S', 0xC2)), {22, 21, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::WriteFile("ended.s3m", c.module);
    ASSERT_TRUE(platform::audio::Open({44100, true, true}));
    ASSERT_TRUE(platform::audio::LoadModule("ended.s3m"));
    platform::audio::Play();
    for (int tick = 0; tick < 18 + static_cast<int>(c.fromTick18.size()); ++tick) {
      platform::PlaySoundTick();
      platform::audio::ChannelLevels levels;
      platform::audio::Snapshot(levels);
      const int want = tick < 18 ? 40 - tick : c.fromTick18[static_cast<size_t>(tick - 18)];
      EXPECT_EQ(levels.level[0], want) << "tick " << tick;
    }
    platform::audio::Close();
  }
}

// The level of a render, in dB of its RMS, over 0.1..1 s of mono 16-bit
// samples at 44100 Hz.
double LevelDb(const std::vector<int16_t>& samples) {
  double sum = 0;
  const size_t first = 4410, last = std::min<size_t>(44100, samples.size());
  for (size_t i = first; i < last; ++i) sum += double(samples[i]) * samples[i];
  return 10 * std::log10(std::max(sum / double(last - first), 1e-9));
}

std::vector<int16_t> DeviceRender(const std::vector<uint8_t>& module) {
  test_support::WriteFile("step.s3m", module);
  EXPECT_TRUE(platform::audio::Open({44100, false, true}));
  EXPECT_TRUE(platform::audio::LoadModule("step.s3m"));
  platform::audio::Play();
  std::vector<int16_t> samples(44100);
  platform::FillSound(reinterpret_cast<uint8_t*>(samples.data()), samples.size() * 2);
  platform::audio::Close();
  return samples;
}

// openmpt123's render as signed 16-bit mono at 44100 Hz; empty when it
// cannot be run.
std::vector<int16_t> OpenmptRender(const std::vector<uint8_t>& module) {
  test_support::WriteFile("step.s3m", module);
  std::filesystem::remove("step.wav");
  if (std::system("openmpt123 --batch --quiet --force --no-float --dither 0 --channels 1 --samplerate 44100 "
                  "--output step.wav step.s3m >/dev/null 2>&1") != 0)
    return {};
  const std::vector<uint8_t> wav = test_support::ReadFile("step.wav");
  // The data chunk follows the 44-byte header openmpt123 writes.
  std::vector<int16_t> samples;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) samples.push_back(static_cast<int16_t>(wav[i] | wav[i + 1] << 8));
  return samples;
}

// A module of one looped note at volume 64 on each channel given a note,
// at speed 6, and what else row 0 and the header hold.
struct Tone {
  std::vector<bool> notes = {true};        // by channel: whether it plays the note
  std::vector<uint8_t> globalVolume = {};  // by channel: V on row 0 (0: none)
  int switchedOff = -1;                    // a channel whose setting is FFh
  uint8_t headerGlobalVolume = 64;
  uint8_t mixVolume = 48;
  bool stereo = true;
};

std::vector<uint8_t> ToneModule(const Tone& tone) {
  S3mModule m;
  m.title = "TONE";
  m.channels = static_cast<int>(tone.notes.size());
  m.globalVolume = tone.headerGlobalVolume;
  m.mixVolume = tone.mixVolume;
  m.stereo = tone.stereo;
  m.samples.push_back(ToneSample(2000, 40, true));
  S3mPattern p{};
  for (size_t c = 0; c < tone.notes.size(); ++c) {
    const uint8_t v = c < tone.globalVolume.size() ? tone.globalVolume[c] : 0;
    if (tone.notes[c])
      p.rows[0][c] = v ? Note(1, 64, 'V', v) : Note(1, 64);
    else if (v)
      p.rows[0][c] = Effect('V', v);
  }
  m.patterns.push_back(p);
  m.orders = {0};
  std::vector<uint8_t> bytes = WriteS3m(m);
  if (tone.switchedOff >= 0) bytes[0x40 + static_cast<size_t>(tone.switchedOff)] = 0xFF;
  return bytes;
}

// A module against its twin: the level steps as far as in openmpt123's
// renders. The global volume is applied once (6 dB for V20, not 12, and not
// 0), a V above 40h is ignored, a channel switched off plays nothing and its
// V does not count, and the header's mixing volume scales the mix.
TEST_F(SoundTest, VolumeStepsMatchAnIndependentRenderer) {
  if (std::system("command -v openmpt123 >/dev/null 2>&1") != 0) GTEST_SKIP() << "openmpt123 is not installed";
  struct Twins {
    const char* what;
    Tone base, twin;
  };
  const Tone one;
  const Tone offBetween{.notes = {true, false, true}, .switchedOff = 1};
  const Twins cases[] = {
      {"V20 on the note's row", one, {.globalVolume = {0x20}}},
      {"global volume 32 in the header", one, {.headerGlobalVolume = 32}},
      {"V10 and, on a later channel of the row, V20", one, {.notes = {true, false}, .globalVolume = {0x10, 0x20}}},
      {"V20 and, on a later channel of the row, V50", one, {.notes = {true, false}, .globalVolume = {0x20, 0x50}}},
      {"V41 alone", one, {.globalVolume = {0x41}}},
      {"a note and V20 on a channel switched off between two that play",
       offBetween,
       {.notes = {true, true, true}, .globalVolume = {0, 0x20}, .switchedOff = 1}},
      {"mixing volume 10h", one, {.mixVolume = 0x10}},
      {"mixing volume 20h", one, {.mixVolume = 0x20}},
      {"mixing volume 7Fh", one, {.mixVolume = 0x7F}},
  };
  for (const Twins& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<int16_t> theirBase = OpenmptRender(ToneModule(c.base));
    ASSERT_GT(theirBase.size(), 44100u) << "openmpt123 rendered nothing";
    const double ourStep = LevelDb(DeviceRender(ToneModule(c.twin))) - LevelDb(DeviceRender(ToneModule(c.base)));
    const double theirStep = LevelDb(OpenmptRender(ToneModule(c.twin))) - LevelDb(theirBase);
    EXPECT_NEAR(ourStep, theirStep, 0.5) << "ours " << ourStep << " dB, openmpt123's " << theirStep << " dB";
    std::printf("%s: %+.2f dB, openmpt123 %+.2f dB\n", c.what, ourStep, theirStep);
  }
}

TEST_F(SoundTest, NothingPlayingShowsNoChannels) {
  test_support::WriteFile("levels.s3m", LevelModule());
  ASSERT_TRUE(platform::audio::Open({22050, false, true}));
  ASSERT_TRUE(platform::audio::LoadModule("levels.s3m"));
  platform::audio::ChannelLevels levels;
  platform::audio::Snapshot(levels);
  EXPECT_EQ(levels.channelCount, 0);  // loaded, not yet playing
  platform::audio::Play();
  platform::PlaySoundTick();
  platform::audio::Stop();
  platform::audio::Snapshot(levels);
  EXPECT_EQ(levels.channelCount, 0);
  EXPECT_EQ(levels.level[0], 0);
}

}  // namespace
