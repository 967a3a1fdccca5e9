// A frame is composed again exactly when something it shows changed: a
// host that composes only on a change, as the window does, sees every
// change of the mode's memory, the latched DAC, the mode and, in text mode,
// the start address, row scan, blink phase and font in the next frame, and
// composes nothing while nothing changes; the same frame as palette
// entries and their colours is the same picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/embed.h"
#include "platform/machine/machine.h"
#include "test_host.h"

namespace {

using platform::DisplayMode;

// What a host that composes only what changed, as the window does,
// makes of the frames it is shown; each frame it composes is held against
// one composed whole.
struct ComposeOnChange {
  platform::ShownState inputs;
  platform::Frame frame;
  platform::FrameChange last;
  int composed = 0;
  void Present() {
    platform::FrameChange change = platform::TakeShownChange(inputs);
    if (!change.Any()) return;
    platform::ComposeChange(frame, change);
    platform::Frame whole;
    platform::ComposeFrame(whole);
    EXPECT_EQ(frame.rgb, whole.rgb) << "composing only the change missed part of it";
    // The palette entries and their colours (what a video records) are the
    // same picture.
    platform::IndexedFrame indexed;
    platform::ComposeIndexedFrame(indexed);
    ASSERT_EQ(indexed.width, whole.width);
    ASSERT_EQ(indexed.height, whole.height);
    std::vector<uint8_t> looked(indexed.pixels.size() * 3);
    for (size_t i = 0; i < indexed.pixels.size(); ++i) {
      const platform::IndexedFrame::Colour& colour = indexed.colours[indexed.pixels[i]];
      looked[i * 3] = colour.r, looked[i * 3 + 1] = colour.g, looked[i * 3 + 2] = colour.b;
    }
    EXPECT_EQ(looked, whole.rgb) << "the palette entries show another picture";
    last = change;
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
    InstallTestHost()->onFrame = [this] { display.Present(); };
    platform::settings = platform::MachineSettings{};
    platform::ResetMachine();
  }
  void TearDown() override { platform::host.reset(); }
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
    // The program may keep the last window it got across a bank switch and
    // a wait, and write through it afterwards.
    {"SvgaThroughAWindowKeptAcrossABankSwitchAndAWait", DisplayMode::Svga640x480,
     [] {
       platform::SetWindowPosition(1);
       uint8_t* window = platform::GraphicsWindow();
       platform::SetWindowPosition(3);
       ShowNextFrame();
       window[5] = 1;
     }},
    {"SvgaThroughTheWindowBeforeTheLastOne", DisplayMode::Svga640x480,
     [] {
       platform::SetWindowPosition(1);
       uint8_t* window = platform::GraphicsWindow();
       platform::SetWindowPosition(3);
       platform::GraphicsWindow();
       window[5] = 1;
     }},
    {"SvgaXmsMoveIntoTheWindow", DisplayMode::Svga640x480,
     [] {
       const uint16_t handle = platform::XmsAllocate(1);
       platform::machine.xmsBlocks[handle][0] = 12;
       platform::SetWindowPosition(2);
       platform::XmsMove({2, handle, 0, 0, platform::RealModeAddress(0xA000, 0)});
     }},
    {"SvgaThroughTheWholeMemoryKeptAcrossAWait", DisplayMode::Svga640x480,
     [] {
       uint8_t* memory = platform::SvgaMemory();
       ShowNextFrame();
       memory[300 * 640] = 4;
     }},
    {"SvgaFillOfTheWindow", DisplayMode::Svga640x480,
     [] {
       platform::SetWindowPosition(3);
       platform::FillGraphicsWindow(100, 3, 10);
     }},
    {"Mode13hFillOfTheWindow", DisplayMode::Mode13h, [] { platform::FillGraphicsWindow(320 * 199, 3, 320); }},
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

// Only what changed is composed again: a pixel its row, a cell its cell
// row, a blink flip the cell rows with a blinking cell, a glide by a few
// scan lines the lines that came in.
TEST_F(ShownChangeTest, OnlyTheChangedRowsAreComposed) {
  using platform::RowBand;
  auto rowsOf = [](const platform::FrameChange& change) {
    std::vector<std::pair<int, int>> rows;
    for (const RowBand& band : change.rows) rows.emplace_back(band.top, band.bottom);
    return rows;
  };
  using Rows = std::vector<std::pair<int, int>>;
  platform::SetVesaMode(0x101);
  ShowNextFrame();
  platform::GraphicsWindow()[100 * 640 + 5] = 9;
  platform::GraphicsWindow()[102 * 640 + 5] = 9;
  ShowNextFrame();
  EXPECT_FALSE(display.last.whole);
  EXPECT_EQ(rowsOf(display.last), (Rows{{100, 101}, {102, 103}}));

  platform::SetBiosMode(3);
  for (int i = 0; i < 2000; ++i) platform::TextMemory()[2 * i] = static_cast<uint8_t>('a' + i % 26);
  platform::TextMemory()[2 * 80 * 3 + 1] = 0x8F;  // a blinking cell in row 3
  ShowNextFrame();
  EXPECT_TRUE(display.last.whole);
  platform::TextMemory()[2 * 80 * 10] = '#';
  ShowNextFrame();
  EXPECT_EQ(rowsOf(display.last), (Rows{{160, 176}}));
  const int before = display.composed;
  while (display.composed == before) ShowNextFrame();  // the next blink flip
  EXPECT_FALSE(display.last.whole);
  EXPECT_EQ(rowsOf(display.last), (Rows{{48, 64}}));

  platform::SetPresetRowScan(5);
  ShowNextFrame();
  EXPECT_EQ(display.last.moved, 5);
  EXPECT_EQ(rowsOf(display.last), (Rows{{395, 400}}));
  platform::SetCrtcStartAddress(80);
  platform::SetPresetRowScan(2);
  ShowNextFrame();
  EXPECT_EQ(display.last.moved, 13);
  platform::SetCrtcStartAddress(0);
  ShowNextFrame();
  EXPECT_EQ(display.last.moved, -16);
  EXPECT_EQ(rowsOf(display.last), (Rows{{0, 16}}));
}

// In 640x480 a frame compares only the rows that may have been written
// since the last one: the rows of every window position handed out since,
// of the one handed out last, of what was written without the window. Each
// case ends with every byte of memory changed behind the bookkeeping's
// back, so the rows that show as changed are exactly the rows compared.
struct ComparedRowsCase {
  const char* name;
  std::function<void(platform::ShownState&)> sequence;
  std::vector<std::pair<int, int>> compared;
};

const ComparedRowsCase kComparedRows[] = {
    {"NothingHandedOutSinceTheModeSet", [](platform::ShownState&) {}, {}},
    {"TheWindowHandedOut", [](platform::ShownState&) { platform::GraphicsWindow(); }, {{0, 103}}},
    {"TheLastWindowAgainAtTheNextFrames",
     [](platform::ShownState& inputs) {
       platform::SetWindowPosition(1);
       platform::GraphicsWindow();
       platform::TakeShownChange(inputs);
       platform::TakeShownChange(inputs);
       platform::SetWindowPosition(3);  // moved, but not handed out
     },
     {{102, 205}}},
    {"EveryWindowHandedOutSinceTheLastFrame",
     [](platform::ShownState&) {
       platform::GraphicsWindow();
       platform::SetWindowPosition(2);
       platform::GraphicsWindow();
       platform::SetWindowPosition(3);
       platform::GraphicsWindow();
     },
     {{0, 103}, {204, 410}}},
    {"OnlyTheLastWindowAfterAFrame",
     [](platform::ShownState& inputs) {
       platform::GraphicsWindow();
       platform::SetWindowPosition(2);
       platform::GraphicsWindow();
       platform::TakeShownChange(inputs);
     },
     {{204, 308}}},
    {"TheLastBankEndsWithTheScreen",
     [](platform::ShownState&) {
       platform::SetWindowPosition(4);
       platform::GraphicsWindow();
     },
     {{409, 480}}},
    {"AWindowBeyondMemoryKeepsTheLastOne",
     [](platform::ShownState& inputs) {
       platform::GraphicsWindow();
       platform::TakeShownChange(inputs);
       platform::SetWindowPosition(5);
       platform::GraphicsWindow()[0] = 1;
     },
     {{0, 103}}},
    {"AFinerGranularity",
     [](platform::ShownState& inputs) {
       platform::machine.windowGranularityKb = 4;
       platform::SetWindowPosition(1);
       platform::GraphicsWindow();
       platform::TakeShownChange(inputs);
     },
     {{6, 109}}},
    {"AnXmsMoveIntoTheWindow",
     [](platform::ShownState& inputs) {
       platform::GraphicsWindow();
       platform::TakeShownChange(inputs);
       const uint16_t handle = platform::XmsAllocate(1);
       platform::SetWindowPosition(3);
       platform::XmsMove({2, handle, 0, 0, platform::RealModeAddress(0xA000, 0)});
     },
     {{0, 103}, {307, 410}}},
    {"AnXmsMoveOutOfTheWindow",
     [](platform::ShownState& inputs) {
       platform::GraphicsWindow();
       platform::TakeShownChange(inputs);
       const uint16_t handle = platform::XmsAllocate(1);
       platform::SetWindowPosition(2);
       platform::XmsMove({2, 0, platform::RealModeAddress(0xA000, 0), handle, 0});
       platform::TakeShownChange(inputs);
     },
     {{204, 308}}},
    // A string store marks just the rows it wrote, and reading hands out
    // nothing to write through.
    {"AFillOfTheWindowAndAReadOfIt",
     [](platform::ShownState& inputs) {
       platform::GraphicsWindow();
       platform::TakeShownChange(inputs);
       platform::SetWindowPosition(2);
       platform::FillGraphicsWindow(6520, 7, 20);  // the end of row 214, the start of 215
       platform::SetWindowPosition(3);
       (void)platform::GraphicsWindowToRead();
     },
     {{0, 103}, {214, 216}}},
    {"AFillCutAtTheWindowsEnd",
     [](platform::ShownState& inputs) {
       platform::GraphicsWindow();
       platform::TakeShownChange(inputs);
       platform::SetWindowPosition(1);
       platform::FillGraphicsWindow(0xFFFE, 7, 40);  // the last two bytes of bank 1
     },
     {{0, 103}, {204, 205}}},
    {"AModeSetClearsEverything",
     [](platform::ShownState& inputs) {
       platform::GraphicsWindow();
       platform::TakeShownChange(inputs);
       platform::SetVesaMode(0x101);
     },
     {{0, 480}}},
    {"TheWholeMemoryHandedOut",
     [](platform::ShownState& inputs) {
       platform::SvgaMemory();
       platform::TakeShownChange(inputs);
     },
     {{0, 480}}},
};

// A fresh machine for each case.
template <typename Case>
class FreshMachineTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    InstallTestHost();
    platform::settings = platform::MachineSettings{};
    platform::ResetMachine();
  }
  void TearDown() override { platform::host.reset(); }
};

using ComparedRowsTest = FreshMachineTest<ComparedRowsCase>;

TEST_P(ComparedRowsTest, AreTheRowsThatMayHaveBeenWritten) {
  platform::SetVesaMode(0x101);
  platform::ShownState inputs;
  ASSERT_TRUE(platform::TakeShownChange(inputs).whole);
  GetParam().sequence(inputs);
  for (size_t i = 0; i < size_t{640} * 480; ++i) ++platform::machine.svgaMemory[i];
  const platform::FrameChange change = platform::TakeShownChange(inputs);
  ASSERT_FALSE(change.whole);
  std::vector<std::pair<int, int>> rows;
  for (const platform::RowBand& band : change.rows) rows.emplace_back(band.top, band.bottom);
  EXPECT_EQ(rows, GetParam().compared);
}

INSTANTIATE_TEST_SUITE_P(Sequences, ComparedRowsTest, ::testing::ValuesIn(kComparedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// On a 60 Hz display, 70 Hz text mode drops one frame in seven (six at
// times: 70.086 is a little more than 70), evenly, and every refresh gets
// a new frame; 640x480 at 59.94 Hz drops none.
TEST(ShownOnDisplay, AFasterModeDropsFramesEvenlyAndNeverLeavesARefreshWithout) {
  const platform::Nanos display = platform::kSecond / 60;
  const platform::Nanos text = platform::RetracePeriod(DisplayMode::Text80x25);
  int dropped = 0;
  uint64_t lastDrop = 0;
  for (uint64_t k = 1; k <= 70 * 60; ++k) {
    if (platform::ShownOnDisplay(k, text, display)) continue;
    ++dropped;
    ASSERT_TRUE(platform::ShownOnDisplay(k - 1, text, display)) << "two drops in a row at " << k;
    if (lastDrop > 0) {
      EXPECT_GE(k - lastDrop, 6u) << "drops bunched at " << k;
      EXPECT_LE(k - lastDrop, 7u) << "drops spread at " << k;
    }
    lastDrop = k;
  }
  // 70.086 - 60 frames a second go, over the minute's 4200 frames.
  EXPECT_NEAR(dropped, 4200 * 10.086 / 70.086, 1.0);
  // Each refresh of the minute shows a frame that no earlier refresh showed:
  // as many frames shown as refreshes passed.
  EXPECT_NEAR(4200 - dropped, 4200.0 * text / display, 1.0);
  const platform::Nanos svga = platform::RetracePeriod(DisplayMode::Svga640x480);
  for (uint64_t k = 1; k <= 600; ++k) EXPECT_TRUE(platform::ShownOnDisplay(k, svga, display)) << k;
}

INSTANTIATE_TEST_SUITE_P(Changes, ShownChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// The PNG a function writes, as bytes.
std::vector<uint8_t> PngBytes(const std::function<bool(std::FILE*)>& write) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  EXPECT_NE(stream, nullptr);
  const bool written = stream != nullptr && write(stream);
  if (stream != nullptr) std::fclose(stream);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  EXPECT_TRUE(written);
  return bytes;
}

// The indexed frame is the RGB frame before the DAC, in every mode: the
// same picture pixel for pixel, and the same PNG byte for byte, whole or
// from rows, even where two DAC entries hold one colour (the PNG numbers
// colours, not entries) and in text mode's blinking cells and ninth dots.
using IndexedFrameTest = FreshMachineTest<DisplayMode>;

TEST_P(IndexedFrameTest, IsTheSamePictureAndTheSamePng) {
  SetMode(GetParam());
  // Entries i and i + 100 hold one colour.
  for (int i = 0; i < 256; ++i) platform::WriteDac(uint8_t(i), uint8_t(i % 100 % 64), uint8_t(i % 100 / 64 * 30), 5);
  std::vector<uint8_t>& shown = GetParam() == DisplayMode::Svga640x480 ? platform::machine.svgaMemory
                                : GetParam() == DisplayMode::Mode13h   ? platform::machine.mode13hMemory
                                                                       : platform::machine.textMemory;
  uint8_t* memory = shown.data();
  const size_t size = shown.size();
  for (size_t i = 0; i < size; ++i) memory[i] = static_cast<uint8_t>(i * 37 / 5 + i / 640);
  if (GetParam() == DisplayMode::Text80x25) {
    // Box-drawing characters (ninth dot) and blinking cells among the rest.
    for (size_t cell = 0; cell < size / 2; cell += 5) memory[2 * cell] = static_cast<uint8_t>(0xC0 + cell % 32);
    for (size_t cell = 0; cell < size / 2; cell += 3) memory[2 * cell + 1] |= 0x80;
  }
  platform::LatchShownState();
  platform::Frame rgb;
  platform::ComposeFrame(rgb);
  platform::IndexedFrame indexed;
  platform::ComposeIndexedFrame(indexed);
  ASSERT_EQ(indexed.width, rgb.width);
  ASSERT_EQ(indexed.height, rgb.height);
  ASSERT_EQ(indexed.pixels.size() * 3, rgb.rgb.size());
  for (size_t i = 0; i < indexed.pixels.size(); ++i) {
    const platform::IndexedFrame::Colour colour = indexed.colours[indexed.pixels[i]];
    ASSERT_EQ((std::array{colour.r, colour.g, colour.b}),
              (std::array{rgb.rgb[3 * i], rgb.rgb[3 * i + 1], rgb.rgb[3 * i + 2]}))
        << "pixel " << i;
  }
  const std::vector<uint8_t> fromRgb = PngBytes([&](std::FILE* file) { return platform::WritePng(file, rgb); });
  EXPECT_EQ(PngBytes([&](std::FILE* file) { return platform::WritePng(file, indexed); }), fromRgb);
  int rowsAsked = 0;
  EXPECT_EQ(PngBytes([&](std::FILE* file) {
              return platform::WritePng(file, indexed.width, indexed.height, indexed.colours, [&](int y) {
                ++rowsAsked;
                return indexed.pixels.data() + size_t(y) * indexed.width;
              });
            }),
            fromRgb);
  EXPECT_EQ(rowsAsked, 2 * indexed.height);
}

INSTANTIATE_TEST_SUITE_P(Modes, IndexedFrameTest,
                         ::testing::Values(DisplayMode::Text80x25, DisplayMode::Mode13h, DisplayMode::Svga640x480));

}  // namespace
