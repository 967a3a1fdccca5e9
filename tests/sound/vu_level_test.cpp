// The VU level of each channel, tick by tick, for a module whose notes,
// volumes, slides and global volume are known: it jumps to the volume at a
// note start, drops by 1 a tick, follows the volume down, and is scaled by
// the global volume / 64.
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
