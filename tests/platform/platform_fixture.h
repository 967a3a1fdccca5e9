// A reset machine on the virtual clock for the platform's own tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::host = platform::MakeHeadlessHost();
    platform::settings = platform::MachineSettings{};
    platform::ResetMachine();
  }
  void TearDown() override { platform::host.reset(); }
};
