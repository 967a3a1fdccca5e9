// A frame is composed again exactly when something it shows changed: a
// backend that composes only on a change, as the window does, sees every
// change of the mode's memory, the latched DAC, the mode and, in text mode,
// the start address, row scan, blink phase and font in the next frame, and
// composes nothing while nothing changes.
#include <gtest/gtest.h>

#include <functional>

#include "platform/machine/machine.h"
#include "test_backend.h"

namespace {

using platform::DisplayMode;

// What a backend that composes only on a change, as the window does, makes
// of the frames it is shown.
struct ComposeOnChange {
  platform::ShownInputs inputs;
  platform::Frame frame;
  int composed = 0;
  void Present() {
    if (!platform::TakeShownInputs(inputs)) return;
    platform::ComposeFrame(frame);
    ++composed;
  }
};

void SetMode(DisplayMode mode) {
  if (mode == DisplayMode::Svga640x480) {
    platform::SetVesaMode(0x101);
  } else {
    platform::SetBiosMode(mode == DisplayMode::Mode13h ? 0x13 : 3);
  }
}

// Waits until the frame of the next retrace has been shown.
void ShowNextFrame() {
  platform::WaitForRetrace();
  platform::WaitForRetraceEnd();
}

struct Change {
  const char* name;
  DisplayMode mode;
  std::function<void()> apply;
};

class ShownChangeTest : public ::testing::TestWithParam<Change> {
 protected:
  void SetUp() override {
    InstallTestBackend()->onFrame = [this] { display.Present(); };
    platform::settings = platform::MachineSettings{};
    platform::ResetMachine();
  }
  void TearDown() override { platform::backend.reset(); }
  ComposeOnChange display;
};

TEST_P(ShownChangeTest, ShowsInTheNextFrameAndNothingIsComposedWithoutOne) {
  const Change& change = GetParam();
  SetMode(change.mode);
  // A blinking character at the top left, and a font in which every glyph
  // row of every character differs from its neighbours.
  std::array<uint8_t, 4096> font;
  for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<uint8_t>(i * 7 + i / 16);
  platform::SetTextModeFont(font.data());
  if (change.mode == DisplayMode::Text80x25) {
    platform::TextMemory()[0] = 'B';
    platform::TextMemory()[1] = 0x87;
  }
  // Settle just after a blink flip, so the next one is 15 frames away.
  while (platform::machine.frameCounter % 16 != 1) ShowNextFrame();
  ShowNextFrame();
  const int before = display.composed;
  const std::vector<uint8_t> shown = display.frame.rgb;
  for (int i = 0; i < 3; ++i) ShowNextFrame();
  EXPECT_EQ(display.composed, before) << "composed an unchanged frame";

  change.apply();
  ShowNextFrame();
  EXPECT_EQ(display.composed, before + 1);
  EXPECT_NE(display.frame.rgb, shown) << "the change did not show";
  ShowNextFrame();
  EXPECT_EQ(display.composed, before + 1) << "composed again without a change";
}

// The blink phase only changes a picture with a blinking cell on it.
TEST_F(ShownChangeTest, BlinkFlipsWithoutABlinkingCellComposeNothing) {
  platform::SetBiosMode(3);
  platform::TextMemory()[0] = 'B';
  platform::TextMemory()[1] = 0x07;
  platform::TextMemory()[2 * 80 * 30 + 1] = 0x87;  // blinking, but below the screen
  ShowNextFrame();
  const int before = display.composed;
  for (int i = 0; i < 40; ++i) ShowNextFrame();
  EXPECT_EQ(display.composed, before);
}

const Change kChanges[] = {
    {"SvgaPixelInTheLastBank", DisplayMode::Svga640x480,
     [] {
       platform::SetWindowPosition(4);
       platform::GraphicsWindow()[0xAFFF] = 1;  // the bottom right pixel
     }},
    {"SvgaDacEntryInUse", DisplayMode::Svga640x480, [] { platform::WriteDac(0, 0, 0, 20); }},
    {"SvgaToText", DisplayMode::Svga640x480, [] { platform::SetBiosMode(3); }},
    {"Mode13hPixel", DisplayMode::Mode13h, [] { platform::GraphicsWindow()[320 * 200 - 1] = 15; }},
    {"Mode13hDacEntryInUse", DisplayMode::Mode13h, [] { platform::WriteDac(0, 10, 10, 10); }},
    {"TextCharacter", DisplayMode::Text80x25, [] { platform::TextMemory()[2 * 1999] = 'A'; }},
    {"TextAttribute", DisplayMode::Text80x25, [] { platform::TextMemory()[3] = 0x1F; }},
    {"TextDacEntryInUse", DisplayMode::Text80x25, [] { platform::WriteDac(7, 0, 63, 0); }},
    {"TextStartAddress", DisplayMode::Text80x25, [] { platform::SetCrtcStartAddress(1); }},
    {"TextPresetRowScan", DisplayMode::Text80x25, [] { platform::SetPresetRowScan(3); }},
    {"TextFont", DisplayMode::Text80x25,
     [] {
       std::array<uint8_t, 4096> font;
       font.fill(0x55);
       platform::SetTextModeFont(font.data());
     }},
    {"TextBlinkPhase", DisplayMode::Text80x25,
     [] {
       while (platform::machine.frameCounter % 16 != 15) ShowNextFrame();
     }},
    {"TextToMode13h", DisplayMode::Text80x25, [] { platform::SetBiosMode(0x13); }},
};

INSTANTIATE_TEST_SUITE_P(Changes, ShownChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
