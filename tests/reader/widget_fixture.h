// The emulated machine in 640x480 with a mouse, scripted input and a look
// at every frame the display shows, for the widgets' hover loops.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "platform/harness/script.h"
#include "platform/machine/machine.h"
#include "state/program_state.h"
#include "test_host.h"

class WidgetTest : public ::testing::Test {
 protected:
  static constexpr uint8_t kBackdrop = 3;

  void SetUp() override {
    host = InstallTestHost();
    platform::ResetMachine();
    gfx::SetSvgaMode(0x101);
    ASSERT_TRUE(gfx::InitMouse());
    FillVideo(kBackdrop);
    // Heap blocks, as the start-up allocates them: the shutdown frees them.
    state::RowUnderlay = new uint8_t[state::kRowUnderlayBytes]();
    state::ButtonUnderlay = new uint8_t[state::kButtonUnderlayBytes]();
    state::barTookOver = state::unwindToMenu = false;
    state::hoverPassHook = nullptr;
    hookRuns = 0;
  }
  void TearDown() override {
    if (!scriptPath_.empty()) std::remove(scriptPath_.c_str());
    delete[] state::RowUnderlay;
    delete[] state::ButtonUnderlay;
    state::RowUnderlay = state::ButtonUnderlay = nullptr;
    platform::host.reset();
  }

  // A fresh machine for the next case of a table.
  void Restart() {
    TearDown();
    SetUp();
  }

  // Input from now on, one script command a line; the pointer starts at
  // (x, y) and is drawn there, as a caller leaves it before a widget.
  void Script(int x, int y, const std::string& text) {
    scriptPath_ = ::testing::TempDir() + "zelto_widget_test_" + std::to_string(getpid()) + ".script";
    std::ofstream(scriptPath_) << text;
    std::string error;
    ASSERT_TRUE(platform::LoadScript(scriptPath_, error)) << error;
    platform::SetMousePosition(x, y);
    gfx::PollMouse();
    gfx::DrawPointer(gfx::MouseState.x, gfx::MouseState.y);
  }

  static uint8_t ScreenPixel(int x, int y) { return platform::machine.svgaMemory[uint32_t(y) * 640 + uint32_t(x)]; }
  static void FillVideo(uint8_t value) {
    std::fill(platform::machine.svgaMemory.begin(), platform::machine.svgaMemory.end(), value);
  }
  static int CountColour(int x1, int y1, int x2, int y2, uint8_t colour) {
    int count = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) count += ScreenPixel(x, y) == colour;
    return count;
  }
  static std::vector<uint8_t> Grab(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> pixels;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) pixels.push_back(ScreenPixel(x, y));
    return pixels;
  }
  // The pointer's tip, drawn at MouseState's position.
  static bool PointerShown() { return ScreenPixel(gfx::MouseState.x, gfx::MouseState.y) == gfx::PointerImage[0]; }

  // A hover pass hook that counts its runs, as the music menu's meter would
  // run.
  static inline int hookRuns = 0;
  static void CountingHook() { ++hookRuns; }

  TestHost* host = nullptr;

 private:
  std::string scriptPath_;
};
