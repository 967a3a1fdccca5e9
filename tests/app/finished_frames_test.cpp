// A window on a busy machine: its clock jumps past retrace ends while the
// program reads ports between erasing the pointer and drawing it again.
// Every frame the window shows must still hold the pointer where it rests:
// in the main menu's pass, a section list's hover loop over a lit row and
// the article viewer's pass.
#include <functional>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "gfx/mouse.h"
#include "platform/machine/machine.h"
#include "reader/reading_screens.h"
#include "reader/widgets.h"
#include "viewer_fixture.h"

namespace {

constexpr int kRestX = 100, kRestY = 200;  // the menu's background, a list's fourth row, an article's page
// Frames from after the opening fades to before the right click.
constexpr uint64_t kRestFrom = 120, kRestTo = 380;

struct MenuLeft {};

class FinishedFramesTest : public ReaderScreenTest {
 protected:
  void SetUp() override {
    ReaderScreenTest::SetUp();
    // Real time per look at the clock, from a quarter of a retrace to a
    // third of a frame; seven steps, so that a pass, which looks a few
    // times, meets them in ever other places and retrace ends fall all
    // over it.
    host->realTimeSteps = {400'000, 1'100'000, 2'300'000, 700'000, 5'000'000, 1'900'000, 3'100'000};
  }

  static bool PointerWhole() {
    for (int row = 0; row < gfx::kPointerSize; ++row)
      for (int column = 0; column < gfx::kPointerSize; ++column) {
        const uint8_t ink = gfx::PointerImage[size_t(row * gfx::kPointerSize + column)];
        if (ink != 0 && ScreenPixel(kRestX + column, kRestY + row) != ink) return false;
      }
    return true;
  }

  // Runs a screen with the pointer at rest and a right click after the
  // rest; `endless` screens are stopped from the first frame after it.
  void RunAtRest(const std::function<void()>& screen, bool endless) {
    host->onFrame = [&] {
      const uint64_t frame = platform::machine.frameCounter;
      if (frame > kRestTo && endless) throw MenuLeft{};
      if (frame < kRestFrom || frame > kRestTo) return;
      ++restingFrames;
      if (!PointerWhole()) ++framesWithoutPointer;
    };
    // A wait of one frame at a time: with a command of the script due at
    // every next retrace the program is never held, and a pass runs at
    // every retrace, as in any screen that is not at rest.
    std::string script;
    for (int frame = 0; frame < 400; ++frame) script += "wait 1\n";
    Script(kRestX, kRestY, script + "click right\nwait 100\n");
    try {
      screen();
    } catch (const MenuLeft&) {
    }
    host->onFrame = nullptr;
  }

  int restingFrames = 0;
  int framesWithoutPointer = 0;
};

TEST_F(FinishedFramesTest, EveryFrameShownHoldsThePointerAtRest) {
  const std::string text = [] {
    std::string t = "ZELTO#3 test\r\n";
    for (int n = 1; n <= 30; ++n) t += "line " + std::to_string(n) + "\r\n";
    return t;
  }();
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  struct Screen {
    const char* name;
    std::function<void()> run;
    bool endless;
  };
  const Screen screens[] = {
      // The menu is built with the pointer off the screen.
      {"main menu",
       [] {
         gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
         app::MainLoop();
       },
       true},
      {"section list", [] { reader::ShowSectionList(4, 12, 1, reader::BarMode::AllButtons, 110, state::MenuSav); },
       false},
      {"article viewer", [&] { reader::ShowArticle(bytes, 30, "test.txt", "Tester", "Test"); }, false},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    Restart();
    restingFrames = framesWithoutPointer = 0;
    RunAtRest(screen.run, screen.endless);
    // Frames are still shown at about one a retrace.
    EXPECT_GT(restingFrames, 150);
    EXPECT_EQ(framesWithoutPointer, 0) << "of " << restingFrames << " frames";
  }
}

}  // namespace
