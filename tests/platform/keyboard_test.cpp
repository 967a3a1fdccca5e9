#include "platform_fixture.h"

namespace {

using KeyboardTest = PlatformTest;

TEST_F(KeyboardTest, BufferHoldsFifteenKeystrokesAndSplitsExtendedKeys) {
  for (int i = 0; i < 20; ++i) platform::PushKeystroke({static_cast<uint8_t>('a' + i), 30});
  int taken = 0;
  while (platform::KeyWaiting()) {
    EXPECT_EQ(platform::TakeKey(), 'a' + taken);
    ++taken;
  }
  EXPECT_EQ(taken, 15);

  platform::PushKeystroke({0, 77});  // Right
  ASSERT_TRUE(platform::KeyWaiting());
  EXPECT_EQ(platform::TakeKey(), 0);
  EXPECT_TRUE(platform::KeyWaiting());
  EXPECT_EQ(platform::TakeKey(), 77);
  EXPECT_FALSE(platform::KeyWaiting());
}

TEST_F(KeyboardTest, CloseRequestLooksLikeEscHeldDown) {
  platform::SetPort60(31 + 128);
  platform::RequestClose();
  EXPECT_EQ(platform::ReadPort60(), 1);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(platform::KeyWaiting());
    EXPECT_EQ(platform::TakeKey(), 27);  // an Esc waits whenever the buffer is empty...
    platform::WaitForRetrace();
  }
  // ...refilled at the retrace, so a loop that empties the buffer ends.
  int drained = 0;
  while (platform::KeyWaiting()) {
    (void)platform::TakeKey();
    ASSERT_LT(++drained, 10);
  }
  EXPECT_EQ(platform::TakeKey(), 27);  // and a wait for a key is answered
  EXPECT_EQ(platform::ReadPort60(), 1);
}

TEST_F(KeyboardTest, ASecondCloseRequestEndsAtOnce) {
  platform::RequestClose();
  EXPECT_EXIT(platform::RequestClose(), ::testing::ExitedWithCode(130), "");
}

TEST_F(KeyboardTest, PollsLetTimePass) {
  const platform::Nanos before = platform::machine.now;
  for (int i = 0; i < 100; ++i) (void)platform::ReadPort60();
  EXPECT_EQ(platform::machine.now - before, 100 * platform::kPollQuantum);
}

TEST_F(KeyboardTest, RetraceRateFollowsTheMode) {
  platform::WaitForRetrace();
  platform::Nanos before = platform::machine.now;
  platform::WaitForRetrace();
  EXPECT_NEAR(1e9 / double(platform::machine.now - before), 70.086, 0.001);
  ASSERT_TRUE(platform::SetVesaMode(0x101));
  platform::WaitForRetrace();
  before = platform::machine.now;
  platform::WaitForRetrace();
  EXPECT_NEAR(1e9 / double(platform::machine.now - before), 59.94, 0.001);
}

TEST_F(KeyboardTest, DisplayLatchesStartAddressAtRetraceStartAndPaletteAndRowScanAtItsEnd) {
  platform::SetBiosMode(3);
  platform::WaitForRetrace();
  // Written inside the retrace: the palette and the row scan are shown from
  // this frame on, the start address from the next.
  platform::WriteDac(1, 10, 20, 30);
  platform::SetCrtcStartAddress(80);
  platform::SetPresetRowScan(5);
  EXPECT_NE(platform::machine.shownDac[3], 10);
  platform::WaitMilliseconds(5);
  EXPECT_EQ(platform::machine.shownDac[3], 10);
  EXPECT_EQ(platform::machine.shownRowScan, 5);
  EXPECT_EQ(platform::machine.shownStartAddress, 0);
  platform::WaitForRetrace();
  EXPECT_EQ(platform::machine.shownStartAddress, 80);
}

}  // namespace
