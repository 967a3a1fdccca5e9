// A freshly reset machine in 640x480 on the virtual clock, with every frame
// the display shows recorded.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "gfx/frame_buffer.h"
#include "platform/machine/machine.h"
#include "test_host.h"

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recording = InstallTestHost();
    platform::ResetMachine();
    gfx::SetSvgaMode(0x101);
  }
  void TearDown() override { platform::host.reset(); }

  static uint8_t VideoByte(uint32_t address) { return platform::machine.svgaMemory[address]; }
  static void FillVideo(uint8_t value) {
    std::fill(platform::machine.svgaMemory.begin(), platform::machine.svgaMemory.end(), value);
  }

  TestHost* recording = nullptr;
};
