// A reset machine on the virtual clock in a directory of its own, for tests
// of the sound device and the kit.
#pragma once

#include <gtest/gtest.h>

#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"
#include "scratch_dir.h"

class SoundTest : public test_support::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    platform::host = platform::MakeHeadlessHost();
    platform::settings = platform::MachineSettings{};
    platform::ResetMachine();
  }
  void TearDown() override {
    platform::audio::Close();
    platform::host.reset();
    ScratchDir::TearDown();
  }
};
