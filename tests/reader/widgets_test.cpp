/*
 * Runs the reader's hover widgets, arrow buttons, bottom bar and text fades against scripted input
 * on the emulated machine. The table-driven tests share one order: Restart wipes the screen, the
 * test paints and grabs it, Script then draws the pointer and arms the input, and the widget
 * blocks until that input ends it. While it runs, host->onFrame inspects the frames shown.
 * Afterwards the pointer is erased before pixels are compared, since it would otherwise count as a
 * difference. Frame counts tell whether a widget lit at all, and state::hoverPassHook tells how it
 * treats the meter.
 */
#include "reader/widgets.h"

#include <array>

#include "gfx/fonts.h"
#include "gfx/palette.h"
#include "reader/button_images.h"
#include "widget_fixture.h"

namespace {

// What ends a hover, as script lines after the pointer has rested a few
// frames; the trailing wait keeps the script from ending (an ended script
// holds Esc down).
struct Ending {
  const char* what;
  const char* script;
  // The return value expected from the widget; leaving and cancelling both give false, so
  // `cancelled` is needed to tell those two apart.
  bool clicked;
  bool cancelled;  // right button or Esc
};

// The leaving point 600, 300 is outside all the items hovered with this table: their right edges
// are at x 395, 554 and 584.
const Ending kEndings[] = {
    {"a left click", "wait 3\npress left\nwait 100\n", true, false},
    {"the pointer leaving", "wait 3\nmove 600 300\nwait 100\n", false, false},
    {"the right button", "wait 3\npress right\nwait 100\n", false, true},
    {"Esc", "wait 3\nkeydown Esc\nwait 100\n", false, true},
};

// The main menu's "articles" label: its hot rectangle and, taller, the
// area its 35-pixel glyphs cover.
constexpr uint16_t kLabelX1 = 245, kLabelY1 = 215, kLabelX2 = 395, kLabelY2 = 240;
// Inclusive, as CountColour takes it: 215 + 34 = 249 gives 35 rows, nine more than end at the hot
// rectangle's bottom of 240.
constexpr int kLabelAreaRight = 420, kLabelAreaBottom = kLabelY1 + 34;

class HoverLabelTest : public WidgetTest {
 protected:
  // Colour 251 marks the lit label and 254 the resting one, so the two counts show which state is
  // on the screen.
  int LitPixels() const { return CountColour(kLabelX1, kLabelY1, kLabelAreaRight, kLabelAreaBottom, 251); }
  int RestingPixels() const { return CountColour(kLabelX1, kLabelY1, kLabelAreaRight, kLabelAreaBottom, 254); }
};

TEST_F(HoverLabelTest, LightsWhileThePointerRestsAndAnswersOnlyALeftClick) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.what);
    Restart();
    gfx::DrawLabel(kLabelX1, kLabelY1, 254, "articles", gfx::LabelFont);
    // Counted before Script draws the pointer, which would hide some of the label's pixels.
    const int labelPixels = RestingPixels();
    // A label that drew nothing would make the later comparison of resting pixels pass with zero
    // on both sides.
    ASSERT_GT(labelPixels, 500);
    state::hoverPassHook = CountingHook;
    Script(300, 225, ending.script);
    int litFrames = 0;
    // Half is enough because the pointer rests on the label and covers part of it. Frames before
    // lighting and after unlighting do not count.
    host->onFrame = [&] { litFrames += LitPixels() > labelPixels / 2; };
    EXPECT_EQ(reader::HoverLabel(kLabelX1, kLabelY1, kLabelX2, kLabelY2, "articles"), ending.clicked);
    host->onFrame = nullptr;
    // The endings begin with "wait 3", so the label has at least three frames to be seen lit.
    EXPECT_GE(litFrames, 3);
    EXPECT_EQ(LitPixels(), 0);
    EXPECT_TRUE(PointerShown());
    gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
    EXPECT_EQ(RestingPixels(), labelPixels) << "the label is back in 254, whole";
    EXPECT_EQ(state::hoverPassHook, &CountingHook) << "labels leave the VU meter alone";
    EXPECT_EQ(hookRuns, 0) << "and do not move it";
  }
}

// The label is not drawn first: what matters is that nothing in 251 stays behind and that the call
// lasts exactly one frame.
TEST_F(HoverLabelTest, EscHeldOnEntryUnlightsAfterOnePass) {
  Script(300, 225, "wait 100\n");
  // Scan code 1 is Esc going down. It is in the port before the call, so the very first pass finds
  // the key held; the script itself presses nothing.
  platform::SetPort60(1);
  const uint64_t before = platform::machine.frameCounter;
  EXPECT_FALSE(reader::HoverLabel(kLabelX1, kLabelY1, kLabelX2, kLabelY2, "articles"));
  EXPECT_EQ(platform::machine.frameCounter - before, 1u);
  EXPECT_EQ(LitPixels(), 0);
}

// A list row of 58 characters, as the section lists draw them.
constexpr uint16_t kRowX1 = 90, kRowY1 = 200, kRowX2 = 554, kRowY2 = 216;
// 28 characters and 30 spaces make 58; at 8 pixels a cell that is 464 pixels, the distance from x
// 90 to 554.
const std::string kRowText = std::string("  4. THE DEMOSCENE EXPLAINED") + std::string(30, ' ');

TEST_F(WidgetTest, HoverRowShowsASolidBarAndPutsTheRowBack) {
  ASSERT_EQ(kRowText.size(), 58u);
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.what);
    Restart();
    // Each background row has its own y as colour, 190 to 229, so a row put back at the wrong
    // height shows up. None of these values is 254 or 0, the colours the bar is recognised by.
    for (uint16_t y = 190; y < 230; ++y) gfx::DrawHLine(80, 560, y, static_cast<uint8_t>(y));
    gfx::DrawText(kRowX1, kRowY1, 254, 1, 1, kRowText);
    // Reaches past the bar, which spans y 199 to 217, so that drawing over its edge is caught as
    // well: rows 197 to 218, with a column to spare on either side.
    const auto before = Grab(kRowX1 - 1, kRowY1 - 3, kRowX2 + 1, kRowY2 + 2);
    state::hoverPassHook = CountingHook;
    Script(300, 201, ending.script);  // the pointer clear of the bar's lines
    // Read after Script, so the difference at the end covers just the frames spent inside the
    // widget. Restart has set hookRuns back to 0.
    const uint64_t firstFrame = platform::machine.frameCounter;
    int barFrames = 0;
    // The bar is 464 pixels wide, x 91 to 554, so its two top rows hold 928. Black is counted up
    // to x 290 to stay left of the pointer at 300. Column 90 must still show the background,
    // colour 200 at y 200: the bar starts one pixel to its right.
    host->onFrame = [&] {
      // Rows y1 - 1 and y1 solid, the text black on 254 below, the line at y1 + 17.
      const bool solid = CountColour(kRowX1 + 1, kRowY1 - 1, kRowX2, kRowY1, 254) == 2 * 464 &&
                         CountColour(kRowX1 + 1, kRowY1 + 17, kRowX2, kRowY1 + 17, 254) == 464 &&
                         CountColour(kRowX1 + 1, kRowY1 + 1, 290, kRowY1 + 16, 0) > 100 &&
                         ScreenPixel(kRowX1, kRowY1) == kRowY1;
      barFrames += solid;
    };
    EXPECT_EQ(reader::HoverRow(kRowX1, kRowY1, kRowX2, kRowY2, kRowText), ending.clicked);
    host->onFrame = nullptr;
    EXPECT_GE(barFrames, 3);
    EXPECT_TRUE(PointerShown());
    gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
    EXPECT_EQ(Grab(kRowX1 - 1, kRowY1 - 3, kRowX2 + 1, kRowY2 + 2), before);
    EXPECT_EQ(state::hoverPassHook != nullptr, !ending.cancelled) << "a click and leaving keep the VU meter going";
    EXPECT_EQ(uint64_t(hookRuns), platform::machine.frameCounter - firstFrame) << "the meter moves once a pass";
  }
}

// Both ends are inclusive: 584 - 475 + 1 = 110 wide and 429 - 392 + 1 = 38 high, the size of the
// button image read below.
constexpr uint16_t kExitX1 = 475, kExitY1 = 392, kExitX2 = 584, kExitY2 = 429;

// Neighbouring pixels differ by 3 across and 7 down, modulo 256, so an area put back one pixel off
// does not match. At 475, 392 the sum is 4169, stored as 73.
void PaintPattern(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  for (uint16_t y = y1; y <= y2; ++y)
    for (uint16_t x = x1; x <= x2; ++x) gfx::PutPixel(x, y, static_cast<uint8_t>(x * 3 + y * 7));
}

TEST_F(WidgetTest, ImageButtonShowsItsImageAndPutsTheScreenBackWithoutAPointerInIt) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.what);
    Restart();
    // Painted five pixels beyond the button on all sides, so the pattern also lies under a pointer
    // that overhangs its edge.
    PaintPattern(kExitX1 - 5, kExitY1 - 5, kExitX2 + 5, kExitY2 + 5);
    const auto before = Grab(kExitX1, kExitY1, kExitX2, kExitY2);
    const std::vector<uint8_t> image(reader::kExitButtonImage, reader::kExitButtonImage + 110 * 38);
    state::hoverPassHook = CountingHook;
    Script(500, 400, ending.script);
    const uint64_t firstFrame = platform::machine.frameCounter;
    int litFrames = 0;
    host->onFrame = [&] {
      const auto shown = Grab(kExitX1, kExitY1, kExitX2, kExitY2);
      int same = 0;
      // Compares by index, which works because Grab returns the area row by row from the top left,
      // the order the image is held in.
      for (size_t i = 0; i < shown.size(); ++i) same += shown[i] == image[i];
      litFrames += same >= int(shown.size()) - 256;  // all but what the pointer covers
    };
    EXPECT_EQ(reader::ImageButton(kExitX1, kExitY1, kExitX2, kExitY2, reader::kExitButtonImage, state::ButtonUnderlay),
              ending.clicked);
    host->onFrame = nullptr;
    EXPECT_GE(litFrames, 3);
    EXPECT_TRUE(PointerShown());
    gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
    EXPECT_EQ(Grab(kExitX1, kExitY1, kExitX2, kExitY2), before);
    // Stricter than a row, which keeps the hook after a click: here a click clears it too, so of
    // the four endings just the pointer leaving preserves it.
    EXPECT_EQ(state::hoverPassHook != nullptr, !ending.clicked && !ending.cancelled)
        << "only leaving keeps the VU meter going";
    EXPECT_EQ(uint64_t(hookRuns), platform::machine.frameCounter - firstFrame) << "the meter moves once a pass";
  }
}

// The pointer wanders across a lit item and then leaves: no trace of it may
// stay in the lit item or in what the item saved of the screen.
TEST_F(WidgetTest, APointerMovingAcrossALitItemLeavesNoTrace) {
  const struct {
    const char* what;
    // Inclusive corners, handed to Grab before and after. For the label and the row this area is
    // larger than the hot rectangle.
    int x1, y1, x2, y2;  // the area the widget draws on and puts back
    int startX, startY;
    std::function<void()> paint;
    // The widget's answer is dropped; this test judges the pixels alone.
    std::function<void()> hover;
  } cases[] = {
      {"label", kLabelX1, kLabelY1, kLabelAreaRight, kLabelAreaBottom, 300, 225,
       [] { gfx::DrawLabel(kLabelX1, kLabelY1, 254, "articles", gfx::LabelFont); },
       [] { reader::HoverLabel(kLabelX1, kLabelY1, kLabelX2, kLabelY2, "articles"); }},
      {"row", kRowX1 - 1, kRowY1 - 3, kRowX2 + 1, kRowY2 + 2, 300, 201,
       [] {
         for (uint16_t y = 190; y < 230; ++y) gfx::DrawHLine(80, 560, y, static_cast<uint8_t>(y));
         gfx::DrawText(kRowX1, kRowY1, 254, 1, 1, kRowText);
       },
       [] { reader::HoverRow(kRowX1, kRowY1, kRowX2, kRowY2, kRowText); }},
      {"button", kExitX1, kExitY1, kExitX2, kExitY2, 500, 400,
       [] { PaintPattern(kExitX1 - 5, kExitY1 - 5, kExitX2 + 5, kExitY2 + 5); },
       [] {
         reader::ImageButton(kExitX1, kExitY1, kExitX2, kExitY2, reader::kExitButtonImage, state::ButtonUnderlay);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    c.paint();
    const auto before = Grab(c.x1, c.y1, c.x2, c.y2);
    const int y = c.startY;
    // The three inner moves stay within the hot rectangle. For the label they go to 320, 227, then
    // 345, 229, then 370, 225, inside x 245 to 395 and y 215 to 240. The last move, to 620, 300,
    // is outside all three items and ends the hover.
    Script(c.startX, y,
           "wait 2\nmove " + std::to_string(c.startX + 20) + " " + std::to_string(y + 2) + "\nwait 2\nmove " +
               std::to_string(c.startX + 45) + " " + std::to_string(y + 4) + "\nwait 2\nmove " +
               std::to_string(c.startX + 70) + " " + std::to_string(y) + "\nwait 2\nmove 620 300\nwait 50\n");
    c.hover();
    EXPECT_TRUE(PointerShown());
    gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
    EXPECT_EQ(Grab(c.x1, c.y1, c.x2, c.y2), before);
  }
}

struct ArrowCase {
  const char* what;
  // Back is offered when position is above 13, and forward when it is below limit; equal values
  // offer nothing.
  uint16_t position, limit;
  int x, y;
  const char* script;
  reader::ArrowChoice choice;
  // Whether the button is expected to light, which is separate from the choice: leaving without a
  // click lights it but yields None.
  bool lights;
};

TEST_F(WidgetTest, ArrowButtonsOfferBackPastTheFirstPageAndForwardBeforeTheLimit) {
  using reader::ArrowChoice;
  // The pairs sit on both sides of the boundaries: 13 gives no way back and 14 does; 50 of 100 can
  // go forward and 100 of 100 cannot.
  const ArrowCase cases[] = {
      {"back on the first page", 13, 100, 60, 350, "wait 2\npress left\nwait 50\n", ArrowChoice::None, false},
      {"back past the first page", 14, 100, 60, 350, "wait 2\npress left\nwait 50\n", ArrowChoice::Back, true},
      {"back left without a click", 14, 100, 60, 350, "wait 2\nmove 300 300\nwait 50\n", ArrowChoice::None, true},
      {"forward before the limit", 50, 100, 580, 350, "wait 2\npress left\nwait 50\n", ArrowChoice::Forward, true},
      {"forward at the limit", 100, 100, 580, 350, "wait 2\npress left\nwait 50\n", ArrowChoice::None, false},
      {"back also in a list that starts above 13", 27, 29, 60, 350, "wait 2\npress left\nwait 50\n", ArrowChoice::Back,
       true},
  };
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    Script(c.x, c.y, c.script);
    const uint64_t before = platform::machine.frameCounter;
    EXPECT_EQ(reader::ArrowButtons(c.position, c.limit), c.choice);
    // A lit button waits for frames, while a call with nothing to offer returns within the same
    // frame, so any change of the counter means it lit.
    EXPECT_EQ(platform::machine.frameCounter != before, c.lights);
  }
}

struct BarCase {
  const char* what;
  reader::BarMode mode;
  int x, y;
  // One expectation for both flags, barTookOver and unwindToMenu, which are set together or not at
  // all. SetUp clears them before each case.
  bool acts;
};

TEST_F(WidgetTest, BottomBarButtonsHandTheScreenOverAndUnwind) {
  // The pictures button is probed at x 150 and the music button at x 350; x 260 falls between
  // them. A mode that leaves a button out makes its place dead, while the other button still
  // works.
  const BarCase cases[] = {
      {"pictures in mode 0", reader::BarMode::AllButtons, 150, 410, true},
      {"pictures in mode 2", reader::BarMode::WithoutMusic, 150, 410, true},
      {"pictures in the pictures list", reader::BarMode::WithoutPictures, 150, 410, false},
      {"music in mode 0", reader::BarMode::AllButtons, 350, 410, true},
      {"music in the pictures list", reader::BarMode::WithoutPictures, 350, 410, true},
      {"music in the music menu", reader::BarMode::WithoutMusic, 350, 410, false},
      {"beside the buttons", reader::BarMode::AllButtons, 260, 410, false},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    PaintPattern(40, 380, 620, 440);
    const auto before = Grab(40, 380, 620, 440);
    // Both buttons at once: the click counts, and the right flag is cleared.
    Script(c.x, c.y, "wait 2\npress right\npress left\nwait 50\n");
    const uint64_t frames = platform::machine.frameCounter;
    reader::BottomBar(c.mode);
    EXPECT_EQ(state::barTookOver, c.acts);
    EXPECT_EQ(state::unwindToMenu, c.acts);
    if (c.acts) {
      EXPECT_FALSE(gfx::MouseState.right);
    } else {
      EXPECT_EQ(platform::machine.frameCounter, frames) << "no button lit";
    }
    gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
    // Holds for the cases that act as well: the bar must put back what it drew over before it
    // returns.
    EXPECT_EQ(Grab(40, 380, 620, 440), before);
  }
}

TEST_F(WidgetTest, TheExitButtonShutsTheProgramDown) {
  Script(500, 400, "wait 2\npress left\nwait 50\n");
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. The
  // pointer at 500, 400 is inside the exit button's rectangle.
  EXPECT_EXIT(reader::BottomBar(reader::BarMode::WithoutMusic), ::testing::ExitedWithCode(0), "");
}

struct FadeProbe {
  // Counted from 1, so step k is found at steps[k - 1].
  int step;
  // Red, green and blue of entry 254 (text) and of entry 253 (flash).
  std::array<uint8_t, 3> text, flash;
};

class TextFadeTest : public WidgetTest {
 protected:
  // Entries 254 and 253 as shown at each retrace of the fade.
  std::vector<std::array<uint8_t, 6>> RecordFade(void (*fade)()) {
    std::vector<std::array<uint8_t, 6>> steps;
    host->onFrame = [&] {
      // The palette holds three bytes an entry, so entry 254 starts at byte 762 and entry 253 at
      // 759.
      const auto& dac = platform::machine.shownDac;
      steps.push_back(
          {dac[3 * 254], dac[3 * 254 + 1], dac[3 * 254 + 2], dac[3 * 253], dac[3 * 253 + 1], dac[3 * 253 + 2]});
    };
    fade();
    platform::WaitForRetrace();  // a frame is shown at the end of its retrace
    host->onFrame = nullptr;
    return steps;
  }
  // Frame k shows step k: the colours each step writes right after a
  // retrace wait are the ones of that retrace's frame. The 21st frame keeps
  // the last step.
  static void ExpectSteps(const std::vector<std::array<uint8_t, 6>>& steps, std::initializer_list<FadeProbe> probes) {
    // Stops this helper before the indexing below could run past a shorter recording.
    ASSERT_EQ(steps.size(), 21u);
    EXPECT_EQ(steps[20], steps[19]);
    for (const FadeProbe& p : probes) {
      const std::array<uint8_t, 6> expected = {p.text[0], p.text[1], p.text[2], p.flash[0], p.flash[1], p.flash[2]};
      EXPECT_EQ(steps[p.step - 1], expected) << "step " << p.step;
    }
  }
};

TEST_F(TextFadeTest, FadeTextOutDimsTheTextColoursInTwentyOneSteps) {
  // A neighbouring entry with known values, 1 + 2 + 3 = 6, checked after the fade to show that it
  // was left alone.
  gfx::SetDacEntry(252, 1, 2, 3);
  const auto steps = RecordFade(reader::FadeTextOut);
  // Step k gives 63 - 3k until a channel stops: step 17 gives 63 - 51 = 12. Red of the text stays
  // at 9 from step 18 and green at 6 from step 19, while blue goes on to 3.
  ExpectSteps(steps, {{1, {60, 60, 60}, {60, 60, 0}},
                      {17, {12, 12, 12}, {12, 12, 0}},
                      {18, {9, 9, 9}, {9, 9, 0}},  // red stops once n is 12 or less
                      {19, {9, 6, 6}, {6, 6, 0}},  // green once n is 9 or less
                      {20, {9, 6, 3}, {3, 3, 0}}});
  uint8_t r, g, b;
  gfx::GetDacEntry(252, r, g, b);
  EXPECT_EQ(r + g + b, 6) << "only 254 and 253 change";
}

TEST_F(TextFadeTest, FadeTextInBrightensThemFromADimStart) {
  const auto steps = RecordFade(reader::FadeTextIn);
  // Blue of the text and the flash colour follow 1 + 3k, so step 20 gives 61. Green waits at 8 and
  // then trails blue by 2, ending at 59; red waits at 10 and then trails by 3, ending at 58.
  ExpectSteps(steps, {{1, {10, 8, 4}, {4, 4, 0}},
                      {3, {10, 8, 10}, {10, 10, 0}},
                      {4, {10, 11, 13}, {13, 13, 0}},  // green rises after n passed 7
                      {5, {13, 14, 16}, {16, 16, 0}},  // red after n passed 10
                      {20, {58, 59, 61}, {61, 61, 0}}});
}

}  // namespace
