/*
 * Checks that platform::WavFile stops at its size limit with a header that matches its data, and
 * that failed writes and opens are reported. The limit test reads the file back after Finish and
 * decodes its header fields with Le32.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/harness/sound_recording.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The top byte is widened first: shifted by 24 as a promoted int, a value of 0x80 or more would
// reach the sign bit. Bytes 0C 04 00 00 give 12 + 4 * 256 = 1036.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

// The sizes fit their 32 bits at the limit, and every format's frames fit
// it whole.
static_assert(36 + platform::kWavDataLimit <= 0xFFFFFFFFull);
static_assert(platform::kWavDataLimit % 4 == 0);
// Fewer than 4 bytes are left over, so no larger multiple of 4 would fit.
static_assert(0xFFFFFFFFull - 36 - platform::kWavDataLimit < 4);

TEST(WavFile, EndsWholeAtItsLimit) {
  const std::string path = ::testing::TempDir() + "/zelto_wav_limit.wav";
  platform::WavFile wav;
  ASSERT_TRUE(wav.Open(path, {22050, true, true}, 1000));
  const std::vector<uint8_t> samples(600, 0x55);
  EXPECT_EQ(wav.Append(samples.data(), samples.size()), platform::WavFile::Appended::Whole);
  // Only 400 of these 600 bytes fit under the limit of 1000; the rest are dropped.
  EXPECT_EQ(wav.Append(samples.data(), samples.size()), platform::WavFile::Appended::Full);
  EXPECT_EQ(wav.Append(samples.data(), samples.size()), platform::WavFile::Appended::Whole);  // said once
  EXPECT_EQ(wav.DataBytes(), 1000u);
  ASSERT_TRUE(wav.Finish());
  const std::vector<uint8_t> file = ReadAll(path);
  ASSERT_EQ(file.size(), 44u + 1000u);
  // The RIFF size leaves out the file's first 8 bytes: 1044 - 8 = 1036.
  EXPECT_EQ(Le32(file, 4), 36u + 1000u);
  EXPECT_EQ(Le32(file, 24), 22050u);
  EXPECT_EQ(Le32(file, 28), 22050u * 4);
  EXPECT_EQ(Le32(file, 40), 1000u);
  std::remove(path.c_str());
}

// A full disk: the first failed write is reported, and Finish says so too.
TEST(WavFile, AFailedWriteIsReported) {
  platform::WavFile wav;
  if (!wav.Open("/dev/full", {44100, true, true})) GTEST_SKIP() << "no /dev/full here";
  const std::vector<uint8_t> samples(1 << 16, 1);  // more than the stream's buffer
  EXPECT_EQ(wav.Append(samples.data(), samples.size()), platform::WavFile::Appended::Failed);
  EXPECT_FALSE(wav.Finish());
  platform::WavFile nowhere;
  EXPECT_FALSE(nowhere.Open("no/such/folder/x.wav", {44100, true, true}));
}

}  // namespace
