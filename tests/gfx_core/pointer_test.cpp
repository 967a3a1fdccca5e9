#include "gfx/mouse.h"

#include "machine_fixture.h"

namespace {

using PointerTest = MachineTest;

void FillBlock(uint16_t x, uint16_t y, uint8_t colour) {
  for (uint16_t row = 0; row < 16; ++row) gfx::DrawHLine(x, x + 15, y + row, colour);
}

TEST_F(PointerTest, DrawSavesTheBlockAndErasePutsItBack) {
  FillBlock(0, 10, 7);
  gfx::DrawPointer(0, 10);
  EXPECT_EQ(gfx::GetPixel(0, 10), 190);   // the tip at the hot spot
  EXPECT_EQ(gfx::GetPixel(3, 10), 7);     // transparent pixels leave the screen alone
  EXPECT_EQ(gfx::GetPixel(15, 25), 156);  // last row, last column
  for (uint8_t saved : gfx::PointerBackground) ASSERT_EQ(saved, 7);
  gfx::ErasePointer(0, 10);
  gfx::ErasePointer(0, 10);  // twice at one place is harmless
  for (uint16_t y = 10; y < 26; ++y)
    for (uint16_t x = 0; x < 16; ++x) ASSERT_EQ(gfx::GetPixel(x, y), 7);
}

TEST_F(PointerTest, PointerAtTheFarCornerStaysOnScreen) {
  gfx::PutPixel(638, 478, 33);
  gfx::PutPixel(639, 479, 44);
  gfx::DrawPointer(623, 463);
  EXPECT_EQ(gfx::PointerBackground[255], 33);
  EXPECT_EQ(gfx::GetPixel(638, 478), 156);
  EXPECT_EQ(gfx::GetPixel(639, 479), 44);
  gfx::ErasePointer(623, 463);
  EXPECT_EQ(gfx::GetPixel(638, 478), 33);
}

TEST_F(PointerTest, MouseIsClampedToTheRangesAndReportsBothButtons) {
  ASSERT_TRUE(gfx::InitMouse());
  platform::SetMousePosition(700, 2);
  platform::SetMouseButton(0, true);
  platform::SetMouseButton(1, true);
  gfx::PollMouse();
  EXPECT_EQ(gfx::MouseState.x, 623);
  EXPECT_EQ(gfx::MouseState.y, 10);
  EXPECT_TRUE(gfx::MouseState.left);
  EXPECT_TRUE(gfx::MouseState.right);
  platform::SetMouseButton(0, false);
  gfx::PollMouse();
  EXPECT_FALSE(gfx::MouseState.left);
  EXPECT_TRUE(gfx::MouseState.right);
}

TEST_F(PointerTest, NoDriverMeansNoMouse) {
  platform::machine.mousePresent = false;
  EXPECT_FALSE(gfx::InitMouse());
  platform::machine.mousePresent = true;
}

}  // namespace
