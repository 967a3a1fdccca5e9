#include "platform_fixture.h"
#include "shown_text_print.h"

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

namespace {

using ScreenTextTest = PlatformTest;

// The text layer's text: the open screens' places joined, the top one's
// heading and lines as UTF-8, and each screen's text back when the one over
// it closes; a place from the top stands alone.
TEST_F(ScreenTextTest, TheTopScreenShowsItsTextAndThePlacesJoin) {
  platform::SetVesaMode(0x101);
  EXPECT_EQ(platform::CurrentShownText(), platform::ShownText{});
  platform::OpenScreenText({.place = "", .heading = "", .lines = {"editorial", "articles"}});
  platform::OpenScreenText({.place = "articles", .heading = "articles", .lines = {"C--   \x8F\xE0\xA8\xA2\xA5\xE2"}});
  {
    const platform::ScreenTextScope article({.place = "c--/1", .heading = "C-- by Nibble", .lines = {"\xF8 \xB0"}});
    EXPECT_EQ(platform::CurrentShownText(),
              (platform::ShownText{.place = "articles/c--/1", .heading = "C-- by Nibble", .lines = {"° ░"}}));
    platform::ChangeScreenText({.place = "c--/2", .heading = "C-- by Nibble", .lines = {}});
    EXPECT_EQ(platform::CurrentShownText().place, "articles/c--/2");
    {
      const platform::ScreenTextScope music({.place = "/music", .heading = "music", .lines = {}});
      EXPECT_EQ(platform::CurrentShownText().place, "music");
    }
  }
  EXPECT_EQ(platform::CurrentShownText(),
            (platform::ShownText{.place = "articles", .heading = "articles", .lines = {"C--   Привет"}}));
  platform::CloseScreenText();
  platform::CloseScreenText();
  platform::CloseScreenText();  // one too many changes nothing
  EXPECT_EQ(platform::CurrentShownText(), platform::ShownText{});
}

// In text mode the text is the 25 rows of 80 characters the display shows
// from its start address, whatever the screens told, with their place.
TEST_F(ScreenTextTest, ATextModeScreenShowsItsCharacters) {
  platform::SetBiosMode(3);
  const platform::ScreenTextScope ansi({.place = "members", .heading = "MEMBERS", .lines = {"not shown"}});
  uint8_t* text = platform::TextMemory();
  const auto put = [&](int cell, std::string_view cp866) {
    for (size_t i = 0; i < cp866.size(); ++i) text[(cell + i) * 2] = static_cast<uint8_t>(cp866[i]);
  };
  put(0, "\xC9\xCD hidden");    // row 0, scrolled away below
  put(80, "top \x07row  ");     // row 1: the bell's picture is no text, trailing blanks go
  put(80 * 25, "bottom \xDB");  // row 25, the last one shown
  put(80 * 26 - 1, "!");        // its last column
  platform::SetCrtcStartAddress(80);
  platform::LatchShownState();
  const platform::ShownText shown = platform::CurrentShownText();
  EXPECT_EQ(shown.place, "members");
  EXPECT_EQ(shown.heading, "");
  ASSERT_EQ(shown.lines.size(), 25u);
  EXPECT_EQ(shown.lines[0], "top  row");
  EXPECT_EQ(shown.lines[1], "");
  EXPECT_EQ(shown.lines[24], "bottom █" + std::string(80 - 9, ' ') + "!");
}

}  // namespace
