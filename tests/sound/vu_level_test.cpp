// The VU level of each channel, tick by tick, for a module whose notes,
// volumes, slides and global volume are known: it jumps to the volume at a
// note start, drops by 1 a tick, follows the volume down, and is scaled by
// the global volume / 64; and what the device plays under a global volume,
// against openmpt123's renders of the same modules.
#include <algorithm>
#include <cmath>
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

// One channel, one note at volume 64 on row 0 of a module at speed 6: a
// sample of `frames` frames played once (or looped), and what else row 0 and
// the header hold.
// With `laterCommand`, a V on a second channel's row 0 as well.
std::vector<uint8_t> OneNoteModule(int frames, bool loop, uint8_t headerGlobalVolume, uint8_t globalVolumeCommand,
                                   uint8_t laterCommand = 0) {
  S3mModule m;
  m.title = "ONE NOTE";
  m.channels = laterCommand ? 2 : 1;
  m.globalVolume = headerGlobalVolume;
  S3mSample s;
  s.name = "tone";
  s.dosName = "TONE.SMP";
  for (int i = 0; i < frames; ++i) s.pcm.push_back(static_cast<int16_t>(i % 20 < 10 ? 100 : -100));
  s.loop = loop;
  s.loopEnd = loop ? static_cast<uint32_t>(frames) : 0;
  m.samples.push_back(s);
  S3mPattern p{};
  p.rows[0][0] = globalVolumeCommand ? Note(1, 64, 'V', globalVolumeCommand) : Note(1, 64);
  if (laterCommand) p.rows[0][1] = Effect('V', laterCommand);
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

// A module against its twin at global volume 32, by a V on the note's row
// (the row's last V counts) or in the header: the level drops as far as in
// openmpt123's renders (6 dB; not 12, and not 0).
TEST_F(SoundTest, GlobalVolumeStepsMatchAnIndependentRenderer) {
  if (std::system("command -v openmpt123 >/dev/null 2>&1") != 0) GTEST_SKIP() << "openmpt123 is not installed";
  const std::vector<uint8_t> base = OneNoteModule(2000, true, 64, 0);
  const double ours = LevelDb(DeviceRender(base));
  const std::vector<int16_t> reference = OpenmptRender(base);
  ASSERT_GT(reference.size(), 44100u) << "openmpt123 rendered nothing";
  const double theirs = LevelDb(reference);
  struct Twin {
    const char* what;
    std::vector<uint8_t> module;
  };
  const Twin twins[] = {
      {"V20 on the note's row", OneNoteModule(2000, true, 64, 0x20)},
      {"global volume 32 in the header", OneNoteModule(2000, true, 32, 0)},
      {"V10 and, on a later channel of the row, V20", OneNoteModule(2000, true, 64, 0x10, 0x20)},
  };
  for (const Twin& twin : twins) {
    SCOPED_TRACE(twin.what);
    const double ourStep = LevelDb(DeviceRender(twin.module)) - ours;
    const double theirStep = LevelDb(OpenmptRender(twin.module)) - theirs;
    EXPECT_NEAR(ourStep, theirStep, 0.5) << "ours " << ourStep << " dB, openmpt123's " << theirStep << " dB";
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
