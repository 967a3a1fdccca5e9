// A reset emulated machine in 640x480 on the virtual clock, working in a
// directory of its own so that tests can write the files they open.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gfx/frame_buffer.h"
#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"

class VideoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = ::testing::TempDir() + "zelto_gfx_XXXXXX";
    ASSERT_NE(mkdtemp(directory_.data()), nullptr);
    ASSERT_EQ(chdir(directory_.c_str()), 0);
  }
  static void TearDownTestSuite() {
    if (chdir(::testing::TempDir().c_str()) == 0) std::filesystem::remove_all(directory_);
  }
  void SetUp() override {
    platform::host = platform::MakeHeadlessHost();
    platform::ResetMachine();
    gfx::SetSvgaMode(0x101);
  }
  void TearDown() override { platform::host.reset(); }

  static uint8_t VideoByte(uint32_t address) { return platform::machine.svgaMemory[address]; }
  static uint8_t ScreenPixel(int x, int y) { return VideoByte(uint32_t(y) * 640 + uint32_t(x)); }
  static void FillVideo(uint8_t value) {
    std::fill(platform::machine.svgaMemory.begin(), platform::machine.svgaMemory.end(), value);
  }

 private:
  static inline std::string directory_;
};
