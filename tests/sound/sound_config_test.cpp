// The kit's settings: the configuration file's seven words, found without
// regard to case, and detection with and without a host sound device.
#include "sound/module_player.h"
#include "sound_fixture.h"

namespace {

using test_support::Words;

TEST_F(SoundTest, ConfigurationFileGivesTheSevenWordsInOrder) {
  struct Case {
    std::vector<uint8_t> file;
    sound::SoundConfig want;
  };
  const Case cases[] = {
      {Words({3, 5, 0x220, 5, 1, 44100, 6}), {3, 5, 0x220, 5, 1, 44100, 6}},
      {Words({0, 1, 0x240, 0, 0, 0, 6}), {0, 1, 0x240, 0, 0, 0, 6}},  // the dialog's Gravis UltraSound
      {Words({4, 1, 0, 0, 0, 0, 99}), {4, 1, 0, 0, 0, 0, 99}},        // No Sound: the mode is never used
      {Words({2, 1, 0x530, 9, 3, 22050, 9, 0xAAAA}), {2, 1, 0x530, 9, 3, 22050, 9}},  // bytes past 14 are not read
  };
  for (const Case& c : cases) {
    test_support::WriteFile("ZELTO#3.CFG", c.file);  // as the setup dialog names it
    sound::SetDefaults();
    sound::LoadConfig(sound::kConfigReadName);
    const sound::SoundConfig& got = sound::soundConfig;
    EXPECT_EQ(got.deviceNumber, c.want.deviceNumber);
    EXPECT_EQ(got.cardType, c.want.cardType);
    EXPECT_EQ(got.port, c.want.port);
    EXPECT_EQ(got.irq, c.want.irq);
    EXPECT_EQ(got.dma, c.want.dma);
    EXPECT_EQ(got.mixRate, c.want.mixRate);
    EXPECT_EQ(got.outputMode, c.want.outputMode);
  }
}

TEST_F(SoundTest, DetectionFindsASoundBlaster16OrNoSound) {
  sound::SetDefaults();
  EXPECT_EQ(sound::soundConfig.mixRate, 44100);
  sound::DetectDevice();
  EXPECT_EQ(sound::soundConfig.deviceNumber, sound::kDeviceSoundBlaster);
  EXPECT_EQ(sound::soundConfig.cardType, 5);
  EXPECT_EQ(sound::soundConfig.port, 0x220);
  EXPECT_EQ(sound::soundConfig.mixRate, 44100);  // detection leaves the rate alone

  platform::settings.soundPresent = false;  // ZELTO_SOUND=none
  sound::SetDefaults();
  sound::DetectDevice();
  EXPECT_EQ(sound::soundConfig.deviceNumber, sound::kDeviceNoSound);
}

}  // namespace
