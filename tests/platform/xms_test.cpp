#include "platform_fixture.h"

namespace {

using XmsTest = PlatformTest;

TEST_F(XmsTest, MovesBetweenABlockAndTheGraphicsWindow) {
  ASSERT_TRUE(platform::SetVesaMode(0x101));
  const uint16_t handle = platform::XmsAllocate(328);
  ASSERT_NE(handle, 0);
  platform::SetWindowPosition(2);
  platform::GraphicsWindow()[10] = 99;
  const uint32_t window = platform::RealModeAddress(0xA000, 0);
  ASSERT_TRUE(platform::XmsMove({65536, 0, window, handle, 3 * 65536}));
  EXPECT_EQ(platform::machine.xmsBlocks[handle][3 * 65536 + 10], 99);
  platform::SetWindowPosition(0);
  ASSERT_TRUE(platform::XmsMove({1000, handle, 3 * 65536, 0, window}));
  EXPECT_EQ(platform::machine.svgaMemory[10], 99);
}

struct BadMove {
  const char* what;
  platform::XmsMoveRecord record;
};

TEST_F(XmsTest, RefusesBadMovesWithoutCopying) {
  const uint16_t handle = platform::XmsAllocate(1);
  const uint32_t window = platform::RealModeAddress(0xA000, 0);
  const BadMove moves[] = {
      {"odd length", {3, handle, 0, 0, window}},
      {"past the block", {1026, handle, 0, 0, window}},
      {"past the window", {2, handle, 0, 0, platform::RealModeAddress(0xA000, 0xFFFF)}},
      {"unknown handle", {2, 77, 0, 0, window}},
      {"below the window", {2, handle, 0, 0, platform::RealModeAddress(0x1000, 0)}},
  };
  platform::machine.xmsBlocks[handle][0] = 5;
  for (const BadMove& move : moves) {
    EXPECT_FALSE(platform::XmsMove(move.record)) << move.what;
    EXPECT_EQ(platform::GraphicsWindow()[0], 0) << move.what;
  }
  platform::XmsFree(handle);
  EXPECT_FALSE(platform::XmsMove({2, handle, 0, 0, window}));
}

TEST_F(XmsTest, ReportedFreeMemoryOnlyGatesNotAllocates) {
  platform::machine.xmsReportedKb = 100;
  EXPECT_EQ(platform::XmsFreeKb(), 100);
  for (int i = 0; i < 6; ++i) EXPECT_NE(platform::XmsAllocate(328), 0);
  platform::machine.xmsPresent = false;
  EXPECT_FALSE(platform::XmsInstalled());
}

}  // namespace
