// The reading screens on the emulated machine: the widget fixture plus the
// screen stores and buffers the viewer and the lists use, a plain backdrop
// as the menu background, and a look at what the viewer shows each frame.
#pragma once

#include <string>
#include <vector>

#include "gfx/screen_store.h"
#include "state/program_state.h"
#include "widget_fixture.h"

class ReaderScreenTest : public WidgetTest {
 protected:
  static constexpr uint8_t kMenuBackdrop = 7;  // the clean background in XmsMem
  static constexpr uint8_t kBlock = 0xDB;      // a glyph that fills its cell

  void SetUp() override {
    WidgetTest::SetUp();
    state::LineBuffer = new uint8_t[state::kLineBufferBytes]();
    state::TextBuffer = new uint8_t[state::kTextBufferBytes]();
    state::StripBuffer = new uint8_t[state::kStripBufferBytes];
    std::fill_n(state::StripBuffer, state::kStripBufferBytes, kMenuBackdrop);
    state::XmsMem = gfx::XmsAllocate(gfx::kScreenStoreKb);
    state::StatSav = gfx::XmsAllocate(gfx::kScreenStoreKb);
    state::MenuSav = gfx::XmsAllocate(gfx::kScreenStoreKb);
    state::SubListSav = gfx::XmsAllocate(gfx::kScreenStoreKb);
    FillVideo(kMenuBackdrop);
    gfx::SaveScreen(state::XmsMem);
    FillVideo(kBackdrop);
    // The shutdown the exit button would run is not installed: a test that
    // reaches it ends with exit code 0.
  }
  void TearDown() override {
    delete[] state::LineBuffer;
    delete[] state::TextBuffer;
    delete[] state::StripBuffer;
    state::LineBuffer = state::TextBuffer = state::StripBuffer = nullptr;
    WidgetTest::TearDown();
  }

  // The right end of the page bar in row 355 (99: no bar).
  static int BarRight() {
    int x = 100;
    while (x < 640 && ScreenPixel(x, 355) == 251) ++x;
    return x - 1;
  }
  static bool BarFlashing() { return CountColour(100, 355, 639, 355, 253) > 0; }
  // Cells of text colour in the middle row of each of the 13 line places.
  static std::vector<int> LinePlaces() {
    std::vector<int> cells;
    for (int k = 0; k < 13; ++k) cells.push_back(CountColour(0, 120 + 15 * k + 8, 639, 120 + 15 * k + 8, 254) / 8);
    return cells;
  }
};
