// A reset machine on the virtual clock in a directory of its own, for tests
// of the sound device and the kit.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine.h"

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("zelto-sound-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    platform::backend = platform::MakeHeadlessBackend();
    platform::settings = platform::MachineSettings{};
    platform::ResetMachine();
  }
  void TearDown() override {
    platform::audio::Close();
    platform::backend.reset();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(dir_);
  }
  static void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

 private:
  std::filesystem::path home_, dir_;
};
