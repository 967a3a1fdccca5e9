#include "platform_fixture.h"

namespace {

using DisplayTest = PlatformTest;

TEST_F(DisplayTest, TextModeDrawsNineDotCellsThroughTheLatchedPalette) {
  std::array<uint8_t, 4096> font{};
  font[0xDB * 16 + 0] = 0xFF;  // full block, top row only
  font['A' * 16 + 0] = 0x81;
  platform::SetTextModeFont(font.data());
  platform::SetBiosMode(3);
  uint8_t* text = platform::TextMemory();
  text[0] = 0xDB;
  text[1] = 0x1E;  // yellow on blue
  text[2] = 'A';
  text[3] = 0x07;
  platform::WaitForRetrace();
  platform::Frame frame;
  platform::ComposeFrame(frame);
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 400);
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &frame.rgb[(size_t(y) * 720 + x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{255, 255, 85}));  // yellow ink
  EXPECT_EQ(pixel(8, 0), (std::array<int, 3>{255, 255, 85}));  // the 9th dot repeats for block characters
  EXPECT_EQ(pixel(0, 1), (std::array<int, 3>{0, 0, 170}));     // blue paper
  EXPECT_EQ(pixel(9, 0), (std::array<int, 3>{170, 170, 170}));
  EXPECT_EQ(pixel(17, 0), (std::array<int, 3>{0, 0, 0}));  // but not for letters
  EXPECT_EQ(pixel(16, 0), (std::array<int, 3>{170, 170, 170}));
}

}  // namespace
