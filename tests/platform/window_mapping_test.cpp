#include "platform/window_mapping.h"

#include <gtest/gtest.h>

namespace {

struct ViewportCase {
  int windowWidth, windowHeight;
  platform::Viewport expected;
};

TEST(WindowMapping, ViewportKeepsFourByThreeCentred) {
  const ViewportCase cases[] = {
      {640, 480, {0, 0, 640, 480}},     {1920, 1080, {240, 0, 1440, 1080}}, {800, 900, {0, 150, 800, 600}},
      {960, 720, {0, 0, 960, 720}},     {0, 100, {0, 0, 0, 0}},
  };
  for (const ViewportCase& c : cases) {
    const platform::Viewport v = platform::FitViewport(c.windowWidth, c.windowHeight);
    EXPECT_EQ(v.x, c.expected.x) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(v.y, c.expected.y);
    EXPECT_EQ(v.width, c.expected.width);
    EXPECT_EQ(v.height, c.expected.height);
  }
}

struct PointCase {
  int wx, wy;
  int sx, sy;
};

TEST(WindowMapping, WindowPointsLandOnTheScreenPixelDrawnThere) {
  // A 1920x1080 window shows 640x480 at 3x in the centre 1440 columns.
  const platform::Viewport v = platform::FitViewport(1920, 1080);
  const PointCase cases[] = {
      {240, 0, 0, 0},        {242, 2, 0, 0},         {243, 3, 1, 1},    {1679, 1079, 639, 479},
      {100, 500, 0, 222},    {1900, 500, 639, 222},  {960, 540, 320, 240},
  };
  for (const PointCase& c : cases) {
    const platform::ScreenPoint p = platform::WindowToScreen(v, 640, 480, c.wx, c.wy);
    EXPECT_EQ(p.x, c.sx) << c.wx << "," << c.wy;
    EXPECT_EQ(p.y, c.sy) << c.wx << "," << c.wy;
  }
  // 720x400 text mode stretched to 4:3 in a 960x720 window.
  const platform::ScreenPoint text = platform::WindowToScreen(platform::FitViewport(960, 720), 720, 400, 959, 719);
  EXPECT_EQ(text.x, 719);
  EXPECT_EQ(text.y, 399);
}

}  // namespace
