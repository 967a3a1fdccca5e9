// The press rule of the real-time hosts (hosts/host_input.h), through each
// host's own event code: the window's SDL events (SDL's dummy video
// driver, no display needed) and the page's queued events as its host
// decodes them. A press and its release that come in one pump are seen by
// a loop that reads the machine once a pass for exactly the shortest
// press; a press that comes with a move of the pointer is seen a pass
// after the move; a release whose press the host kept for itself (Ctrl+F5)
// never reaches the machine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hosts/host_input.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/web/web_events.h"
#include "platform/machine/machine.h"

#ifdef ZELTO_HOST_SDL
#include <SDL.h>
#endif

namespace {

using platform::machine;

enum class Host { Window, Page };
enum class Input { Esc, LeftButton, RightButton, LeftButtonMoved, CtrlF5 };

struct Case {
  Host host;
  Input input;
  const char* name;
};

// What one pass of a polling loop read: the key or button down, and
// whether the pointer had reached the press's place.
struct Pass {
  bool down;
  bool pointerThere;
};

constexpr int kPressX = 200, kPressY = 300;  // in the driver's pixels (the page's stage maps 1:1 here)

bool Down(Input input) {
  switch (input) {
    case Input::Esc: return machine.port60 == 1;
    case Input::CtrlF5: return machine.port60 == 0x3F;
    case Input::LeftButton:
    case Input::LeftButtonMoved: return (machine.buttons & 1) != 0;
    case Input::RightButton: return (machine.buttons & 2) != 0;
  }
  return false;
}

// The page's events for the press and its release, as web/page.js queues
// them: a pointer event brings its position first.
std::vector<std::array<int32_t, 3>> PageEvents(Input input) {
  using platform::WebEvent;
  const auto kind = [](WebEvent event) { return static_cast<int32_t>(event); };
  switch (input) {
    case Input::Esc: return {{kind(WebEvent::KeyDown), 0x29, 0}, {kind(WebEvent::KeyUp), 0x29, 0}};
    case Input::CtrlF5: return {{kind(WebEvent::Screenshot), 0, 0}, {kind(WebEvent::KeyUp), 0x3E, 0}};
    case Input::LeftButton:
    case Input::RightButton: {
      const int button = input == Input::LeftButton ? 0 : 1;
      return {{kind(WebEvent::Button), button, 1}, {kind(WebEvent::Button), button, 0}};
    }
    case Input::LeftButtonMoved:
      return {{kind(WebEvent::PointerMove), kPressX, kPressY},
              {kind(WebEvent::Button), 0, 1},
              {kind(WebEvent::PointerMove), kPressX, kPressY},
              {kind(WebEvent::Button), 0, 0}};
  }
  return {};
}

// The page host's pump: its events decoded and queued (the page's stage
// is taken to be the screen, so a pointer event is at its own pixel).
void PumpPage(Input input) {
  platform::PageEventDecoder decoder;
  for (const auto& raw : PageEvents(input)) {
    const platform::PageEvent event = decoder.Decode(raw.data());
    if (event.action == platform::PageAction::Input || event.action == platform::PageAction::Pointer)
      platform::QueueHostInput(event.input);
  }
}

#ifdef ZELTO_HOST_SDL
void PushSdlKey(SDL_Scancode code, bool down, uint16_t mod) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = code;
  event.key.keysym.sym = SDL_GetKeyFromScancode(code);
  event.key.keysym.mod = mod;
  SDL_PushEvent(&event);
}

void PushSdlButton(uint8_t button, bool down, int x, int y) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

// The window's events for the press and its release, in its own pixels:
// the window is asked for at twice 640x480 (ZELTO_WINDOW_SCALE=2), which the
// dummy display gives it, so the screen's pixel (x, y) is at (2x, 2y).
void PushWindowEvents(Input input) {
  const int windowX = machine.mouseX * 2, windowY = machine.mouseY * 2;
  switch (input) {
    case Input::Esc:
      PushSdlKey(SDL_SCANCODE_ESCAPE, true, 0);
      PushSdlKey(SDL_SCANCODE_ESCAPE, false, 0);
      break;
    case Input::CtrlF5:
      PushSdlKey(SDL_SCANCODE_F5, true, KMOD_LCTRL);
      PushSdlKey(SDL_SCANCODE_F5, false, KMOD_LCTRL);
      break;
    case Input::LeftButton:
    case Input::RightButton: {
      const uint8_t button = input == Input::LeftButton ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
      PushSdlButton(button, true, windowX, windowY);
      PushSdlButton(button, false, windowX, windowY);
      break;
    }
    case Input::LeftButtonMoved:
      PushSdlButton(SDL_BUTTON_LEFT, true, kPressX * 2, kPressY * 2);
      PushSdlButton(SDL_BUTTON_LEFT, false, kPressX * 2, kPressY * 2);
      break;
  }
}
#endif

class PressRuleTest : public ::testing::TestWithParam<Case> {
 protected:
  char start_[4096] = {};
  void SetUp() override { ASSERT_NE(getcwd(start_, sizeof start_), nullptr); }

  void TearDown() override {
    platform::host.reset();
    platform::scriptInputRoute = nullptr;  // later tests' scripts set the machine at once
  }

  // Starts the host, lets the machine settle in 640x480 with the pointer
  // away from the press's place, then gives the press and release in one
  // pump and reads the machine once a pass.
  std::vector<Pass> Run(const Case& c) {
    platform::settings = platform::MachineSettings{};
    platform::hostSettings = platform::HostSettings{};
    platform::ResetMachine();
#ifdef ZELTO_HOST_SDL
    if (c.host == Host::Window) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      platform::hostSettings.windowScale = 2;
      platform::host = platform::MakeSdlHost();
    }
#endif
    if (c.host == Host::Page) {
      platform::host = platform::MakeHeadlessHost();
      platform::StartHostInput();
    }
    // Ctrl+F5 writes its screenshot into the current directory.
    char scratch[] = "/tmp/zelto_press_rule_XXXXXX";
    const bool inScratch = mkdtemp(scratch) != nullptr && chdir(scratch) == 0;
    EXPECT_TRUE(inScratch);
    platform::SetVesaMode(0x101);
    platform::MouseReset();
    for (int i = 0; i < 3; ++i) platform::WaitForRetrace();
    const uint64_t port60 = machine.port60;
    EXPECT_FALSE(Down(c.input));
    if (c.host == Host::Page) {
      PumpPage(c.input);
    } else {
#ifdef ZELTO_HOST_SDL
      PushWindowEvents(c.input);
#endif
    }
    std::vector<Pass> passes;
    for (int i = 0; i < 6; ++i) {
      platform::WaitForRetrace();
      passes.push_back({Down(c.input), machine.mouseX == kPressX && machine.mouseY == kPressY});
    }
    if (c.input == Input::CtrlF5) {
      EXPECT_EQ(machine.port60, port60) << "the release reached port 60h";
      // The window keeps the key for its screenshot (the page's side is
      // the page's own).
      if (c.host == Host::Window) {
        EXPECT_EQ(access("zelto0001.png", F_OK), 0) << "no screenshot";
      }
    }
    if (inScratch) {
      unlink("zelto0001.png");
      EXPECT_EQ(chdir(start_), 0);
      rmdir(scratch);
    }
    return passes;
  }
};

TEST_P(PressRuleTest, APressAndReleaseInOnePumpLastTheShortestPress) {
  const Case c = GetParam();
#ifndef ZELTO_HOST_SDL
  if (c.host == Host::Window) GTEST_SKIP() << "a build without the window";
#endif
  const std::vector<Pass> passes = Run(c);
  std::string seen;
  for (const Pass& pass : passes) seen += pass.down ? (pass.pointerThere ? 'D' : 'd') : (pass.pointerThere ? '.' : '_');
  // The press is read by the pass after the retrace that follows the pump
  // (the window's pump may fall just after it: one pass later), lasts the
  // shortest press, and the pointer that moves with a press is there a
  // pass before it.
  const size_t first = seen.find_first_of("Dd");
  if (c.input == Input::CtrlF5) {
    EXPECT_EQ(first, std::string::npos) << seen;
    return;
  }
  ASSERT_NE(first, std::string::npos) << seen;
  const bool moved = c.input == Input::LeftButtonMoved;
  const std::string pressed(platform::kShortestPressFrames, moved ? 'D' : 'd');
  EXPECT_EQ(seen.substr(first), pressed + std::string(seen.size() - first - pressed.size(), moved ? '.' : '_'))
      << seen << " (D/d: down with the pointer at / away from the press's place)";
  if (moved) {
    EXPECT_GE(first, 1u) << seen;
    if (first >= 1) {
      EXPECT_EQ(seen[first - 1], '.') << seen;
    }
  } else {
    EXPECT_EQ(seen.substr(0, first), std::string(first, '_')) << seen;
  }
  EXPECT_LE(first, c.host == Host::Page ? (moved ? 1u : 0u) : (moved ? 2u : 1u)) << seen;
}

INSTANTIATE_TEST_SUITE_P(EveryPress, PressRuleTest,
                         ::testing::Values(Case{Host::Window, Input::Esc, "WindowEsc"},
                                           Case{Host::Window, Input::LeftButton, "WindowLeft"},
                                           Case{Host::Window, Input::RightButton, "WindowRight"},
                                           Case{Host::Window, Input::LeftButtonMoved, "WindowLeftWithAMove"},
                                           Case{Host::Window, Input::CtrlF5, "WindowCtrlF5"},
                                           Case{Host::Page, Input::Esc, "PageEsc"},
                                           Case{Host::Page, Input::LeftButton, "PageLeft"},
                                           Case{Host::Page, Input::RightButton, "PageRight"},
                                           Case{Host::Page, Input::LeftButtonMoved, "PageLeftWithAMove"},
                                           Case{Host::Page, Input::CtrlF5, "PageCtrlF5"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
