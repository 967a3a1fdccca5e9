// A fresh machine in 80x25 text mode on the virtual clock and a fresh
// terminal, with a look at the cells of text memory (column and row from 1).
#pragma once

#include <gtest/gtest.h>

#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"
#include "textmode/ansi_terminal.h"

class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::host = platform::MakeHeadlessHost();
    platform::ResetMachine();
    platform::SetBiosMode(3);
    textmode::AnsiTerminal = {};
  }
  void TearDown() override { platform::host.reset(); }

  static uint8_t* CellAt(uint16_t column, uint16_t row) {
    return platform::TextMemory() + (row - 1) * 160 + (column - 1) * 2;
  }
  static uint8_t CharAt(uint16_t column, uint16_t row) { return CellAt(column, row)[0]; }
  static uint8_t AttrAt(uint16_t column, uint16_t row) { return CellAt(column, row)[1]; }
};
