/*
 * Checks how settings text becomes machine and host settings, or a refusal that names the
 * variable. The cases hand a map of variables to Read, which serves it to platform::ReadSettings
 * through a lookup callback, so no test has to change the process's own environment.
 * ParseWholeNumber is also called directly, because the settings' own limits lie far below the
 * edge of 64 bits.
 */
#include "platform/hosts/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct Reading {
  bool ok;
  std::string error;
  platform::MachineSettings machine;
  platform::HostSettings host;
};

// A missing name gives nullptr and a name mapped to "" gives an empty string, so unset and empty
// can be told apart. The pointers reach into the caller's map, which outlives the call to
// ReadSettings.
Reading Read(const std::map<std::string, std::string>& environment) {
  Reading reading{};
  reading.ok = platform::ReadSettings(
      [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
      },
      reading.machine, reading.host, reading.error);
  return reading;
}

TEST(Settings, GoodValuesAreTaken) {
  const Reading none = Read({});
  ASSERT_TRUE(none.ok) << none.error;
  EXPECT_TRUE(none.machine.mousePresent);
  EXPECT_TRUE(none.machine.soundPresent);
  EXPECT_EQ(none.host.maxFrames, 0u);
  EXPECT_EQ(none.host.windowScale, 0);

  // 65535, 1000000000000000 and 8 are the largest values taken: the next number up, 65536,
  // 1000000000000001 or 9, is refused in the test below.
  const Reading all = Read({{"ZELTO_MOUSE", "none"},
                            {"ZELTO_SOUND", "none"},
                            {"ZELTO_XMS_KB", "65535"},
                            {"ZELTO_MAX_FRAMES", "1000000000000000"},
                            {"ZELTO_FULLSCREEN", "1"},
                            {"ZELTO_INTEGER_SCALE", "0"},
                            {"ZELTO_VSYNC", "1"},
                            {"ZELTO_WINDOW_SCALE", "8"},
                            {"ZELTO_AUDIO", "out.wav"},
                            {"ZELTO_HOST", ""}});  // empty: not set
  ASSERT_TRUE(all.ok) << all.error;
  EXPECT_FALSE(all.machine.mousePresent);
  EXPECT_FALSE(all.machine.soundPresent);
  EXPECT_EQ(all.machine.xmsReportedKb, 65535u);
  EXPECT_EQ(all.host.maxFrames, platform::kMostMaxFrames);
  EXPECT_TRUE(all.host.startFullscreen);
  EXPECT_FALSE(all.host.integerScale);
  EXPECT_TRUE(all.host.vsync);
  EXPECT_EQ(all.host.windowScale, 8);
  EXPECT_EQ(all.host.audioRecordPath, "out.wav");
  EXPECT_EQ(all.host.hostName, "");

  // The host's setting under its old name too; the new name wins.
  EXPECT_EQ(Read({{"ZELTO_BACKEND", "sdl"}}).host.hostName, "sdl");
  EXPECT_EQ(Read({{"ZELTO_BACKEND", "sdl"}, {"ZELTO_HOST", "headless"}}).host.hostName, "headless");

  const Reading xms = Read({{"ZELTO_XMS_KB", "none"}, {"ZELTO_MAX_FRAMES", "1"}});
  ASSERT_TRUE(xms.ok) << xms.error;
  EXPECT_FALSE(xms.machine.xmsPresent);
  EXPECT_EQ(xms.host.maxFrames, 1u);
}

TEST(Settings, BadValuesAreRefusedByName) {
  const std::pair<const char*, const char*> cases[] = {
      {"ZELTO_MAX_FRAMES", "-5"},
      {"ZELTO_MAX_FRAMES", "0"},
      {"ZELTO_MAX_FRAMES", "+5"},
      {"ZELTO_MAX_FRAMES", " 5"},
      {"ZELTO_MAX_FRAMES", "5 "},
      {"ZELTO_MAX_FRAMES", "1000000000000001"},
      {"ZELTO_MAX_FRAMES", "18446744073709551615"},
      {"ZELTO_MAX_FRAMES", "99999999999999999999"},  // wraps in strtoull
      {"ZELTO_MAX_FRAMES", "0x10"},
      {"ZELTO_SOUND", "off"},
      {"ZELTO_SOUND", "None"},
      {"ZELTO_SOUND", "1"},
      {"ZELTO_MOUSE", "no"},
      {"ZELTO_XMS_KB", "65536"},
      {"ZELTO_XMS_KB", "-1"},
      {"ZELTO_XMS_KB", "16k"},
      {"ZELTO_FULLSCREEN", "yes"},
      {"ZELTO_INTEGER_SCALE", "2"},
      {"ZELTO_VSYNC", "true"},
      {"ZELTO_WINDOW_SCALE", "0"},
      {"ZELTO_WINDOW_SCALE", "9"},
      {"ZELTO_WINDOW_SCALE", "4294967297"},  // 1 once wrapped to 32 bits
  };
  for (const auto& [name, value] : cases) {
    // One variable at a time, so a refusal can only come from the value under test.
    const Reading reading = Read({{name, value}});
    EXPECT_FALSE(reading.ok) << name << "=" << value;
    // rfind from position 0 can match only at the start, so the message must open with the
    // variable's name.
    EXPECT_EQ(reading.error.rfind(std::string(name) + " must be ", 0), 0u) << reading.error;
    EXPECT_NE(reading.error.find(std::string("not '") + value + "'"), std::string::npos) << reading.error;
  }
}

TEST(Settings, WholeNumbersStopAtTheirLimitWithoutWrapping) {
  uint64_t value = 7;
  EXPECT_TRUE(platform::ParseWholeNumber("18446744073709551615", 0, UINT64_MAX, value));
  EXPECT_EQ(value, UINT64_MAX);
  // One past UINT64_MAX would wrap to 0, which lies inside the allowed range, so the overflow has
  // to be noticed while the digits are read; a range check on the result would miss it.
  EXPECT_FALSE(platform::ParseWholeNumber("18446744073709551616", 0, UINT64_MAX, value));
  EXPECT_FALSE(platform::ParseWholeNumber("", 0, 10, value));
  // Leading zeros are accepted and do not mean octal: the result is ten, not eight.
  EXPECT_TRUE(platform::ParseWholeNumber("0010", 0, 10, value));
  EXPECT_EQ(value, 10u);
  EXPECT_FALSE(platform::ParseWholeNumber("11", 0, 10, value));
  EXPECT_EQ(value, 10u);  // untouched by a refusal
}

}  // namespace
