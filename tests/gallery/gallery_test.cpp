// The picture gallery on the virtual clock: a data file in a scratch
// directory holds pictures made with giflib; each visit is watched frame by
// frame and what is shown is compared with giflib's own decoding.
#include <filesystem>
#include <optional>

#include "data_file_image.h"
#include "gfx/palette.h"
#include "gif_builder.h"
#include "giflib_reader.h"
#include "issue/layout.h"
#include "reader/reading_screens.h"
#include "scratch_dir.h"
#include "screen_visit_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kPictureEntry = 2;
constexpr const char* kPictureName = "deepsp.gif";

std::vector<uint8_t> Pattern(int width, int height) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  uint32_t seed = 99;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      pixels[size_t(y) * width + x] = static_cast<uint8_t>(((x / 9 + y / 5) & 1) ? seed >> 16 : x / 3 + y);
    }
  return pixels;
}

std::vector<uint8_t> PictureFile(int width, int height) {
  giftest::GifLayout layout;
  layout.width = static_cast<uint16_t>(width);
  layout.height = static_cast<uint16_t>(height);
  // Colour 0 stays black, so the screen around a small picture is black.
  for (int i = 1; i < 256; ++i) {
    layout.colours[3 * i] = static_cast<uint8_t>(i);
    layout.colours[3 * i + 1] = static_cast<uint8_t>(255 - i);
    layout.colours[3 * i + 2] = static_cast<uint8_t>(i * 7);
  }
  return giftest::GiflibGif(layout, Pattern(width, height));
}

class GalleryTest : public ScreenVisitTest {
 protected:
  void SetUp() override {
    scratch_.emplace();
    ScreenVisitTest::SetUp();
  }
  void TearDown() override {
    ScreenVisitTest::TearDown();
    scratch_.reset();
  }

  // A data file whose entry 2 is the picture, as the pictures list has it.
  void WriteIssue(const std::vector<uint8_t>& picture) {
    using test_support::NameField;
    gif_ = picture;
    giftest::WriteFile(
        std::string(issue::kDataFileName),
        test_support::DataFileImage(
            {{NameField("zltlogo.gif"), {1}}, {NameField("face.gif"), {2}}, {NameField(kPictureName), picture}}));
  }

  // The 640x480 screen the picture should give: giflib's pixels at the top
  // left, black around them; and its palette in 6-bit components.
  std::vector<uint8_t> ExpectedScreen() const {
    const art_test::DecodedGif decoded = art_test::DecodeWithGiflib(gif_);
    EXPECT_TRUE(decoded.ok) << decoded.error;
    std::vector<uint8_t> screen(platform::kSvgaMemoryBytes, 0);
    for (int y = 0; y < decoded.height && y < 480; ++y)
      for (int x = 0; x < decoded.width && x < 640; ++x) screen[size_t(y) * 640 + x] = decoded.at(x, y);
    return screen;
  }
  std::array<uint8_t, 768> ExpectedPalette() const {
    const art_test::DecodedGif decoded = art_test::DecodeWithGiflib(gif_);
    std::array<uint8_t, 768> dac{};
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) dac[3 * i + c] = decoded.palette[i][c] >> 2;
    return dac;
  }

  void Show() { reader::ShowPicture(kPictureName, 0, 0, kPictureEntry); }

  // What every frame shows: the list, the picture, or anything at all but
  // with a black palette; and whether the extracted file was there.
  struct Seen {
    enum { List, Picture, Other } screen;
    bool black;
    bool fileThere;
    std::array<uint8_t, 768> dac;
  };
  void WatchScreens() {
    seen.clear();
    expected_ = ExpectedScreen();
    host->onFrame = [this] {
      const auto& video = platform::machine.svgaMemory;
      const auto screen = video == screenBefore ? Seen::List : video == expected_ ? Seen::Picture : Seen::Other;
      bool black = true;
      for (uint8_t c : platform::machine.shownDac) black &= c == 0;
      seen.push_back({screen, black, fs::exists(kPictureName), platform::machine.shownDac});
    };
  }

  std::vector<Seen> seen;

 private:
  std::optional<test_support::EnteredScratchDir> scratch_;
  std::vector<uint8_t> gif_;
  std::vector<uint8_t> expected_;
};

TEST_F(GalleryTest, APictureFadesInWhole_TheFileGoesAndTheListComesBack) {
  WriteIssue(PictureFile(640, 480));
  WatchScreens();
  Script(300, 200, "wait 200\nclick left\nwait 400\n");
  Show();
  gfx::WaitRetrace();
  const std::array<uint8_t, 768> picturePalette = ExpectedPalette();
  std::array<uint8_t, 768> white;
  white.fill(63);

  // A frame is read out at the end of its retrace with the palette latched
  // there, so a palette step written after a retrace wait shows in the
  // frame of the next wait.
  auto first = [&](size_t from, auto condition) {
    size_t k = from;
    while (k < seen.size() && !condition(seen[k])) ++k;
    return k;
  };
  const size_t last = seen.size() - 1;  // the pointer is drawn again on it
  for (size_t k = 0; k < last; ++k)
    if (seen[k].screen == Seen::Other) {
      ASSERT_TRUE(seen[k].black) << "only black frames show anything else, " << k;
    }
  const size_t pictureFrom = first(0, [](const Seen& f) { return f.screen == Seen::Picture; });
  const size_t litFrom = first(pictureFrom, [](const Seen& f) { return !f.black; });
  const size_t fullFrom = first(pictureFrom, [&](const Seen& f) { return f.dac == picturePalette; });
  const size_t whiteAt = first(fullFrom, [&](const Seen& f) { return f.dac == white; });
  const size_t listFrom = first(fullFrom, [](const Seen& f) { return f.screen == Seen::List; });
  ASSERT_LT(whiteAt, seen.size());
  EXPECT_GE(pictureFrom, 63u) << "the list fades out first";
  EXPECT_TRUE(seen[pictureFrom].black) << "the picture is decoded while the palette is black";
  EXPECT_EQ(fullFrom - litFrom, 62u) << "the fade-in's steps 1..63";
  EXPECT_TRUE(seen[litFrom].fileThere && seen[fullFrom - 1].fileThere) << "there while it fades in";
  // The fade's last step is shown at the retrace its last wait returns at;
  // the file goes right after that.
  for (size_t k = fullFrom + 1; k < seen.size(); ++k) ASSERT_FALSE(seen[k].fileThere) << "deleted once on screen";
  EXPECT_GE(whiteAt - fullFrom, 64u + 3u) << "it rests, then fades to white";
  // The list is put back while the palette is black, then fades in.
  const size_t blackAgain = first(whiteAt, [](const Seen& f) { return f.black; });
  EXPECT_LE(listFrom, blackAgain);
  for (size_t k = listFrom; k < last; ++k) ASSERT_EQ(seen[k].screen, Seen::List) << k;
  ASSERT_GT(seen.size(), blackAgain + 64);
  for (size_t k = 1; k <= 64; ++k)
    for (size_t c = 0; c < 768; ++c)
      ASSERT_EQ(seen[blackAgain + k].dac[c], std::min<uint8_t>(static_cast<uint8_t>(k), dacBefore[c]))
          << "the list's palette comes back one step a frame: step " << k << ", component " << c;
  EXPECT_EQ(seen.back().dac, dacBefore);

  EXPECT_FALSE(fs::exists(kPictureName));
  EXPECT_TRUE(PointerShown()) << "the pointer is drawn again";
  gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
  ExpectGraphicsScreenBack();
}

TEST_F(GalleryTest, ASmallPictureStandsAtTheTopLeftOnBlack) {
  WriteIssue(PictureFile(203, 97));
  WatchScreens();
  Script(300, 200, "wait 200\nkeydown Esc\nwait 400\n");
  Show();
  const auto picture = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.screen == Seen::Picture; });
  EXPECT_NE(picture, seen.end()) << "the shown screen is giflib's picture with black around it";
  gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
  ExpectGraphicsScreenBack();
}

TEST_F(GalleryTest, WhatClosesThePicture) {
  struct Case {
    const char* what;
    const char* script;
    size_t keysLeft;  // in the keyboard buffer afterwards
    // Frames not showing the list, at least: the picture from the end of the
    // list's fade-out (frame 63) to the closing, then 64 fading to white.
    size_t framesAway;
  };
  // Any key but Esc leaves the picture up; the closing takes one waiting
  // character (of "ab" and Esc's own) and drops it.
  const Case cases[] = {
      {"the left button", "wait 200\npress left\nwait 400\n", 0, 200 - 63 + 64 - 5},
      {"the right button", "wait 200\npress right\nwait 400\n", 0, 200 - 63 + 64 - 5},
      {"Esc after other keys", "wait 150\ntype ab\nkey Space\nkey Enter\nwait 40\nkeydown Esc\nwait 400\n", 4,
       192 - 63 + 64 - 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    WriteIssue(PictureFile(64, 64));
    WatchScreens();
    Script(300, 200, c.script);
    Show();
    size_t away = 0;
    for (const Seen& s : seen) away += s.screen != Seen::List;
    EXPECT_GE(away, c.framesAway);
    EXPECT_EQ(platform::machine.keyBuffer.size(), c.keysLeft);
    EXPECT_FALSE(gfx::MouseState.right) << "the right click does not close the list as well";
    gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
    ExpectGraphicsScreenBack();
  }
}

TEST_F(GalleryTest, ABrokenPictureShowsWhatItHoldsAndStillCloses) {
  std::vector<uint8_t> cut = PictureFile(640, 480);
  cut.resize(cut.size() / 3);
  for (const std::vector<uint8_t>& picture : {cut, std::vector<uint8_t>(40, 0xFF), std::vector<uint8_t>{}}) {
    Restart();
    WriteIssue(picture);
    Script(300, 200, "wait 200\nclick right\nwait 400\n");
    Show();
    EXPECT_FALSE(fs::exists(kPictureName));
    EXPECT_FALSE(gfx::MouseState.right);
    gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
    ExpectGraphicsScreenBack();
  }
}

}  // namespace
