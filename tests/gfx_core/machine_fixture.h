// A freshly reset machine in 640x480 on the virtual clock, with every frame
// the display shows recorded.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "gfx/frame_buffer.h"
#include "platform/machine.h"

struct RecordingBackend final : platform::Backend {
  std::vector<std::array<uint8_t, 768>> shownPalettes;
  bool RealTime() const override { return false; }
  platform::Nanos Clock() override { return platform::machine.now; }
  void SleepUntil(platform::Nanos) override {}
  void PumpEvents() override {}
  void Present() override { shownPalettes.push_back(platform::machine.shownDac); }
  void StartTone(uint16_t) override {}
  void StopTone() override {}
};

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto recorder = std::make_unique<RecordingBackend>();
    recording = recorder.get();
    platform::backend = std::move(recorder);
    platform::ResetMachine();
    gfx::SetSvgaMode(0x101);
  }
  void TearDown() override { platform::backend.reset(); }

  static uint8_t VideoByte(uint32_t address) { return platform::machine.svgaMemory[address]; }
  static void FillVideo(uint8_t value) {
    std::fill(platform::machine.svgaMemory.begin(), platform::machine.svgaMemory.end(), value);
  }

  RecordingBackend* recording = nullptr;
};
