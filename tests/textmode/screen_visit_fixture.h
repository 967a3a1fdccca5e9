// A graphics screen with a pattern and a palette of its own, the pointer
// drawn, PicBuf allocated and every shown frame kept: for the screens that
// leave the list behind them (a picture, the text viewer) and must bring it
// back exactly.
#pragma once

#include <array>
#include <vector>

#include "gfx/screen_store.h"
#include "widget_fixture.h"

struct ShownFrame {
  platform::DisplayMode mode;
  uint16_t startAddress;
  uint8_t rowScan;
  std::array<uint8_t, 768> dac;

  bool Black() const {
    for (uint8_t c : dac)
      if (c != 0) return false;
    return true;
  }
};

class ScreenVisitTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    state::PicBuf = gfx::XmsAllocate(gfx::kScreenStoreKb);
    ASSERT_NE(state::PicBuf, 0);
    auto& video = platform::machine.svgaMemory;
    for (size_t i = 0; i < video.size(); ++i) video[i] = static_cast<uint8_t>(i * 7 + i / 640);
    for (int i = 0; i < 256; ++i) platform::WriteDac(static_cast<uint8_t>(i), i & 63, (i * 3) & 63, 63 - (i & 63));
    screenBefore = video;
    dacBefore = platform::machine.dac;
    frames.clear();
    host->onFrame = [this] {
      const platform::Machine& m = platform::machine;
      frames.push_back({m.mode, m.shownStartAddress, m.shownRowScan, m.shownDac});
    };
  }
  void TearDown() override {
    host->onFrame = nullptr;
    gfx::XmsFree(state::PicBuf);
    WidgetTest::TearDown();
  }

  // The list screen and its palette are back as they were, the pointer not
  // drawn on it.
  void ExpectGraphicsScreenBack() const {
    EXPECT_EQ(platform::machine.mode, platform::DisplayMode::Svga640x480);
    EXPECT_TRUE(platform::machine.svgaMemory == screenBefore) << "the screen comes back pixel for pixel";
    EXPECT_EQ(platform::machine.dac, dacBefore);
  }

  // Frames in the given mode, in order.
  std::vector<ShownFrame> FramesIn(platform::DisplayMode mode) const {
    std::vector<ShownFrame> in;
    for (const ShownFrame& f : frames)
      if (f.mode == mode) in.push_back(f);
    return in;
  }

  std::vector<uint8_t> screenBefore;
  std::array<uint8_t, 768> dacBefore{};
  std::vector<ShownFrame> frames;
};
