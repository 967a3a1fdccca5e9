// The palette entry a video gives the black around the mode: it must show
// black wherever a picture leaves room for it, and move as seldom as it
// can (a move repaints the border).
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/harness/video_recording.h"

namespace {

using platform::IndexedFrame;

// A 16x16 picture showing entries 0..shown-1, every entry coloured `colour`
// but for the ones in `black`.
IndexedFrame Picture(int shown, uint32_t colour, std::initializer_list<int> black) {
  IndexedFrame frame;
  frame.width = frame.height = 16;
  frame.pixels.resize(256);
  for (size_t i = 0; i < frame.pixels.size(); ++i) frame.pixels[i] = static_cast<uint8_t>(int(i) % shown);
  const IndexedFrame::Colour coloured{uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
  frame.colours.fill(coloured);
  for (const int entry : black) frame.colours[size_t(entry)] = {0, 0, 0};
  return frame;
}

TEST(VideoBorderEntry, KeepsABlackOrUnshownEntryElseFindsOne) {
  struct Case {
    const char* what;
    IndexedFrame frame;
    uint8_t current, expected;
  } cases[] = {
      {"the entry kept while black", Picture(256, 0x102030, {7, 9}), 9, 9},
      {"a black one when it is not", Picture(256, 0x102030, {7, 9}), 3, 7},
      {"kept while no pixel shows it", Picture(100, 0x102030, {}), 200, 200},
      {"the first no pixel shows", Picture(100, 0x102030, {}), 5, 100},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::VideoBorderEntry(c.frame, c.current), c.expected) << c.what;
}

TEST(VideoBorderEntry, APictureOfAll256ColoursWithoutBlackGivesItsDarkest) {
  IndexedFrame frame = Picture(256, 0x808080, {});
  frame.colours[42] = {1, 0, 0};
  frame.colours[43] = {0, 1, 1};
  EXPECT_EQ(platform::VideoBorderEntry(frame, 3), 42);
}

}  // namespace
