#include "platform/hosts/window_mapping.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct ViewportCase {
  int windowWidth, windowHeight;
  platform::Viewport expected;
};

TEST(WindowMapping, ViewportKeepsFourByThreeCentred) {
  const ViewportCase cases[] = {
      {640, 480, {0, 0, 640, 480}},   {1920, 1080, {240, 0, 1440, 1080}},
      {800, 900, {0, 150, 800, 600}}, {960, 720, {0, 0, 960, 720}},
      {0, 100, {0, 0, 0, 0}},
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
      {240, 0, 0, 0},     {242, 2, 0, 0},        {243, 3, 1, 1},       {1679, 1079, 639, 479},
      {100, 500, 0, 222}, {1900, 500, 639, 222}, {960, 540, 320, 240},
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

struct PlaceCase {
  int windowWidth, windowHeight, frameWidth, frameHeight;
  bool integerScale;
  platform::Viewport expected;
};

TEST(WindowMapping, IntegerScaleShowsWholeMultiplesOfTheFrame) {
  const PlaceCase cases[] = {
      // 1920x1080: 640x480 at 2x, not the 2.25x of the 4:3 fit.
      {1920, 1080, 640, 480, true, {320, 60, 1280, 960}},
      {1920, 1080, 640, 480, false, {240, 0, 1440, 1080}},
      // Text mode and mode 13h keep their own shape at a whole factor.
      {1920, 1080, 720, 400, true, {240, 140, 1440, 800}},
      {1920, 1080, 320, 200, true, {160, 40, 1600, 1000}},
      // Exactly one multiple, and a window too small for even one.
      {1280, 960, 640, 480, true, {0, 0, 1280, 960}},
      {600, 400, 640, 480, true, {33, 0, 533, 400}},
      // No frame shown yet.
      {960, 720, 0, 0, true, {0, 0, 960, 720}},
  };
  for (const PlaceCase& c : cases) {
    const platform::Viewport v =
        platform::PlaceFrame(c.windowWidth, c.windowHeight, c.frameWidth, c.frameHeight, c.integerScale);
    const std::string what = std::to_string(c.frameWidth) + "x" + std::to_string(c.frameHeight) + " in " +
                             std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight);
    EXPECT_EQ(v.x, c.expected.x) << what;
    EXPECT_EQ(v.y, c.expected.y) << what;
    EXPECT_EQ(v.width, c.expected.width) << what;
    EXPECT_EQ(v.height, c.expected.height) << what;
  }
}

TEST(WindowMapping, IntegerScaledPointsLandOnTheirPixel) {
  // 320x200 at 5x: window pixels 160..164 are screen column 0.
  const platform::Viewport v = platform::PlaceFrame(1920, 1080, 320, 200, true);
  const PointCase cases[] = {{160, 40, 0, 0}, {164, 44, 0, 0}, {165, 45, 1, 1}, {1759, 1039, 319, 199}};
  for (const PointCase& c : cases) {
    const platform::ScreenPoint p = platform::WindowToScreen(v, 320, 200, c.wx, c.wy);
    EXPECT_EQ(p.x, c.sx) << c.wx << "," << c.wy;
    EXPECT_EQ(p.y, c.sy) << c.wx << "," << c.wy;
  }
}

TEST(WindowMapping, StartWindowSizeFollowsTheScaleOrTheDesktop) {
  struct Case {
    int scale, usableWidth, usableHeight;
    platform::WindowSize size;
  };
  const Case cases[] = {
      {1, 3840, 2160, {640, 480}},  {3, 1024, 768, {1920, 1440}},  // a scale set is kept
      {0, 1366, 740, {640, 480}},   {0, 1920, 1040, {1280, 960}}, {0, 3840, 2110, {2560, 1920}},
      {0, 2560, 1400, {1280, 960}},  // not taller than the desktop
      {0, 1280, 959, {640, 480}},   {0, 1280, 960, {1280, 960}},  {0, 800, 600, {640, 480}},
      {0, 320, 200, {640, 480}},    {0, 0, 0, {640, 480}},  // at least once
  };
  for (const Case& c : cases) {
    const platform::WindowSize size = platform::StartWindowSize(c.scale, c.usableWidth, c.usableHeight);
    EXPECT_EQ(size.width, c.size.width) << c.scale << " " << c.usableWidth << "x" << c.usableHeight;
    EXPECT_EQ(size.height, c.size.height) << c.scale << " " << c.usableWidth << "x" << c.usableHeight;
  }
}

}  // namespace

// The scaler paints every window pixel of a band with the frame pixel that
// WindowToScreen maps it back to, and nothing outside the rows it answers.
TEST(WindowMapping, ScaledBandsShowThePixelsPointsMapTo) {
  struct ScaleCase {
    int windowWidth, windowHeight, frameWidth, frameHeight, top, bottom;
  };
  const ScaleCase cases[] = {
      {960, 720, 640, 480, 100, 140},   // 1.5x: frame rows on one or two window rows
      {960, 720, 720, 400, 0, 400},     // text mode stretched to 4:3
      {1000, 700, 320, 200, 199, 200},  // the last row, letterboxed
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight << " in " << c.windowWidth << "x"
                                    << c.windowHeight);
    std::vector<uint8_t> rgb(size_t(c.frameWidth) * c.frameHeight * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 13 + i / 977);
    const platform::Viewport v = platform::FitViewport(c.windowWidth, c.windowHeight);
    constexpr uint32_t kUntouched = 0xDEADBEEF;
    std::vector<uint32_t> pixels(size_t(c.windowWidth) * c.windowHeight, kUntouched);
    const platform::WindowRows rows = platform::ScaleRows(rgb.data(), c.frameWidth, c.frameHeight, c.top, c.bottom, v,
                                                          pixels.data(), c.windowWidth, {16, 8, 0});
    for (int y = 0; y < c.windowHeight; ++y) {
      const platform::ScreenPoint row = platform::WindowToScreen(v, c.frameWidth, c.frameHeight, v.x, y);
      const bool inBand = y >= v.y && y < v.y + v.height && row.y >= c.top && row.y < c.bottom;
      ASSERT_EQ(inBand, y >= rows.first && y < rows.end) << "window row " << y;
      for (int x = 0; x < c.windowWidth; ++x) {
        const uint32_t got = pixels[size_t(y) * c.windowWidth + x];
        if (!inBand || x < v.x || x >= v.x + v.width) {
          ASSERT_EQ(got, kUntouched) << x << "," << y;
          continue;
        }
        const platform::ScreenPoint p = platform::WindowToScreen(v, c.frameWidth, c.frameHeight, x, y);
        const uint8_t* in = &rgb[(size_t(p.y) * c.frameWidth + p.x) * 3];
        ASSERT_EQ(got, uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2]) << x << "," << y;
      }
    }
  }
}
