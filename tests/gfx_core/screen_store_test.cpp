#include "gfx/screen_store.h"

#include "machine_fixture.h"

namespace {

class ScreenStoreTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    handle = gfx::XmsAllocate(gfx::kScreenStoreKb);
    ASSERT_NE(handle, 0);
    auto& video = platform::machine.svgaMemory;
    for (size_t i = 0; i < video.size(); ++i) video[i] = static_cast<uint8_t>(i * 7 + (i >> 16));
    original = video;
    gfx::SaveScreen(handle);
    FillVideo(0xEE);
  }

  // The addresses that differ from the saved screen.
  std::pair<size_t, size_t> RestoredRange() const {
    const auto& video = platform::machine.svgaMemory;
    size_t first = video.size(), last = 0;
    for (size_t i = 0; i < video.size(); ++i)
      if (video[i] == original[i] && video[i] != 0xEE) {
        first = std::min(first, i);
        last = i;
      }
    return {first, last};
  }

  uint16_t handle = 0;
  std::vector<uint8_t> original;
};

TEST_F(ScreenStoreTest, WholeScreenComesBackWithTheOffScreenTail) {
  gfx::RestoreScreen(handle);
  EXPECT_EQ(platform::machine.svgaMemory, original);
  EXPECT_EQ(gfx::frameBuffer.currentBank, 4);
}

TEST_F(ScreenStoreTest, PartialRestoresRewriteOnlyTheirBand) {
  gfx::RestoreBanks(handle, 1, 2);
  EXPECT_EQ(RestoredRange(), (std::pair<size_t, size_t>{65536, 196607}));
  EXPECT_EQ(platform::machine.svgaMemory[65535], 0xEE);
  EXPECT_EQ(platform::machine.svgaMemory[196608], 0xEE);

  FillVideo(0xEE);
  gfx::RestoreBankPart(handle, 3, 7000);
  EXPECT_EQ(RestoredRange(), (std::pair<size_t, size_t>{196608, 203607}));
  EXPECT_EQ(gfx::frameBuffer.currentBank, 3);
}

TEST_F(ScreenStoreTest, BanksGivenBackwardsDoNothing) {
  gfx::SelectBank(0);
  gfx::RestoreBanks(handle, 3, 1);
  EXPECT_EQ(std::count(platform::machine.svgaMemory.begin(), platform::machine.svgaMemory.end(), 0xEE), 327680);
  EXPECT_EQ(gfx::frameBuffer.currentBank, 0);
}

}  // namespace
