// The text screen as the window shows it: 9-dot cells, blinking, and the
// window onto the tall text screen that the start address and the preset
// row scan move by single scan lines.
#include <gtest/gtest.h>

#include <array>

#include "textmode/ansi_viewer.h"
#include "widget_fixture.h"

namespace {

class TextDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = InstallTestHost();
    platform::ResetMachine();
    platform::SetTextModeFont(font.data());
    platform::SetBiosMode(3);
  }
  void TearDown() override { platform::host.reset(); }

  void SetFont() { platform::SetTextModeFont(font.data()); }
  static void PutCell(int column, int row, uint8_t character, uint8_t attribute) {
    platform::TextMemory()[row * 160 + column * 2] = character;
    platform::TextMemory()[row * 160 + column * 2 + 1] = attribute;
  }
  const uint8_t* Pixel(int x, int y) const { return &frame.rgb[(size_t(y) * 720 + x) * 3]; }
  bool Is(int x, int y, std::array<uint8_t, 3> rgb) const {
    const uint8_t* p = Pixel(x, y);
    return p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2];
  }
  void Compose() { platform::ComposeFrame(frame); }

  std::array<uint8_t, 4096> font{};
  platform::Frame frame;
  TestHost* host = nullptr;
};

constexpr std::array<uint8_t, 3> kBlack{0, 0, 0}, kGrey{170, 170, 170}, kBlue{0, 0, 170}, kYellow{255, 255, 85};

TEST_F(TextDisplayTest, TheNinthDotRepeatsTheEighthOnlyForC0ToDF) {
  const struct {
    uint8_t character;
    bool repeats;
  } cases[] = {{0xBF, false}, {0xC0, true}, {0xC4, true}, {0xDF, true}, {0xE0, false}, {'A', false}, {0x00, false}};
  for (const auto& c : cases) font[c.character * 16] = 0x01;  // the eighth dot of the top line
  SetFont();
  for (int i = 0; i < 7; ++i) PutCell(i, 0, cases[i].character, 0x07);
  platform::WaitForRetrace();
  Compose();
  for (int i = 0; i < 7; ++i) {
    EXPECT_TRUE(Is(i * 9 + 7, 0, kGrey)) << int(cases[i].character);
    EXPECT_TRUE(Is(i * 9 + 8, 0, cases[i].repeats ? kGrey : kBlack)) << int(cases[i].character);
    EXPECT_TRUE(Is(i * 9 + 8, 1, kBlack)) << "an unlit line stays paper";
  }
}

TEST_F(TextDisplayTest, Bit7BlinksTheInkEvery16FramesOverAnUnbrightenedPaper) {
  font[0xDB * 16] = 0xFF;
  SetFont();
  PutCell(0, 0, 0xDB, 0x9E);  // blinking yellow on blue
  PutCell(1, 0, 0xDB, 0x1E);  // the same, steady
  std::vector<bool> inkShown;
  host->onFrame = [&] {
    Compose();
    inkShown.push_back(Is(0, 0, kYellow));
    EXPECT_TRUE(Is(9, 0, kYellow));
    EXPECT_TRUE(Is(0, 1, kBlue)) << "bit 7 blinks; it does not brighten the paper";
    if (!inkShown.back()) {
      EXPECT_TRUE(Is(0, 0, kBlue));
    }
  };
  for (int i = 0; i < 96; ++i) platform::WaitForRetrace();
  host->onFrame = nullptr;
  // Runs of 16 frames shown and 16 hidden: the VGA's 1/32 of the frame rate.
  int changes = 0, run = 1;
  for (size_t i = 1; i < inkShown.size(); ++i) {
    if (inkShown[i] == inkShown[i - 1]) {
      ++run;
      continue;
    }
    if (changes > 0) {
      EXPECT_EQ(run, 16);
    }
    ++changes;
    run = 1;
  }
  EXPECT_GE(changes, 5);
}

// Row m of the tall screen holds character m in column 1, and glyph c
// draws the dots of c itself on its line c % 16 only: every scan line of
// the tall screen looks different from its neighbours and from the lines
// 16 rows away.
class TallScreenTest : public TextDisplayTest {
 protected:
  void SetUp() override {
    TextDisplayTest::SetUp();
    for (int c = 0; c < 256; ++c) font[c * 16 + c % 16] = static_cast<uint8_t>(c);
    SetFont();
    for (int m = 0; m < 204; ++m) PutCell(0, m, static_cast<uint8_t>(m), 0x07);
  }
  // The frame shows the tall screen from scan line `top` on.
  bool ShowsFrom(int top) const {
    for (int y = 0; y < 400; ++y) {
      const int line = top + y;
      const int m = line / 16;
      // Row 204 begins inside the 32 KB (the mode set's blanks); what lies
      // beyond them shows as nothing.
      const bool inMemory = m * 160 + 1 < int(platform::kTextMemoryBytes);
      const uint8_t dots = inMemory ? font[platform::TextMemory()[m * 160] * 16 + line % 16] : 0;
      for (int x = 0; x < 8; ++x)
        if (!Is(x, y, (dots >> (7 - x)) & 1 ? kGrey : kBlack)) return false;
    }
    return true;
  }
};

TEST_F(TallScreenTest, SetTextScrollShowsTheTallScreenFromThatScanLineInOneFrame) {
  std::vector<bool> shown;  // whether the frame shows the tall screen from p
  uint16_t p = 0;
  host->onFrame = [&] {
    Compose();
    shown.push_back(ShowsFrom(p));
  };
  const uint16_t positions[] = {0, 1, 15, 16, 17, 37, 400, 2879, 2880, 179 * 16};
  for (uint16_t position : positions) {
    shown.clear();
    p = position;
    textmode::SetTextScroll(p);
    ASSERT_EQ(shown.size(), 1u) << "one call, one frame";
    EXPECT_TRUE(shown[0]) << p << ": start address and row scan land in the same frame";
  }
}

TEST_F(TallScreenTest, CellsBeyondTextMemoryShowAsBlack) {
  platform::SetCrtcStartAddress(16384 - 80);  // the last row of memory at the top
  platform::WaitForRetrace();
  platform::WaitForRetraceEnd();
  Compose();
  for (int y = 16; y < 400; ++y)
    for (int x = 0; x < 720; x += 7) ASSERT_TRUE(Is(x, y, kBlack)) << x << "," << y;
}

}  // namespace
