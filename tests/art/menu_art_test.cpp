// The menu picture and its lit buttons: the buttons fit their places and
// change only inside them, and the palette gives the program's drawing
// colours readable, distinct values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "giflib_reader.h"
#include "reader/button_images.h"

namespace {

using art_test::DecodedGif;

const DecodedGif& Face() {
  static const DecodedGif face =
      art_test::DecodeWithGiflib(art_test::ReadFileBytes(std::string(ZELTO_ART_CONTENT_DIR) + "/face.gif"));
  return face;
}

struct ButtonCase {
  std::string name;
  const uint8_t* image;
  size_t bytes;
  int x1, y1, x2, y2;
};

const ButtonCase kButtons[] = {
    {"pictures", reader::kPicturesButtonImage, sizeof reader::kPicturesButtonImage, 63, 389, 241, 429},
    {"music", reader::kMusicButtonImage, sizeof reader::kMusicButtonImage, 279, 390, 427, 431},
    {"exit", reader::kExitButtonImage, sizeof reader::kExitButtonImage, 475, 392, 584, 429},
    {"back", reader::kBackArrowImage, sizeof reader::kBackArrowImage, 43, 341, 89, 369},
    {"forward", reader::kForwardArrowImage, sizeof reader::kForwardArrowImage, 560, 343, 607, 368},
};

class LitButton : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(LitButton, MatchesTheUnlitFormExceptInside) {
  const ButtonCase& b = GetParam();
  const int w = b.x2 - b.x1 + 1, h = b.y2 - b.y1 + 1;
  ASSERT_EQ(b.bytes, size_t(w * h));
  const DecodedGif& face = Face();
  ASSERT_TRUE(face.ok) << face.error;
  int differing = 0, insideCount = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t lit = b.image[size_t(y) * w + x];
      uint8_t unlit = face.at(b.x1 + x, b.y1 + y);
      EXPECT_NE(lit, 253) << "the page-bar flash entry changes colour";
      EXPECT_NE(lit, 254) << "the text entry fades";
      bool ring = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
      if (ring) {
        EXPECT_EQ(lit, unlit) << b.name << " edge pixel " << x << "," << y << " must meet the picture";
      } else {
        ++insideCount;
        differing += lit != unlit;
      }
    }
  // Lighting a button changes a good part of it.
  EXPECT_GT(differing, insideCount / 5) << b.name;
}

INSTANTIATE_TEST_SUITE_P(Menu, LitButton, ::testing::ValuesIn(kButtons),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

// Relative luminance and contrast as used for text legibility.
double Linear(uint8_t v) {
  double c = (v >> 2) / 63.0;  // what the 6-bit DAC shows
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const std::array<uint8_t, 3>& c) {
  return 0.2126 * Linear(c[0]) + 0.7152 * Linear(c[1]) + 0.0722 * Linear(c[2]);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// CIE L*a*b* distance between two palette colours.
double DeltaE(const std::array<uint8_t, 3>& p, const std::array<uint8_t, 3>& q) {
  auto lab = [](const std::array<uint8_t, 3>& c) {
    double r = Linear(c[0]), g = Linear(c[1]), b = Linear(c[2]);
    double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.9505;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.089;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
  };
  auto a = lab(p), b = lab(q);
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(MenuPalette, TextColoursReadOnTheTextFieldAndDifferFromEachOther) {
  const DecodedGif& face = Face();
  ASSERT_TRUE(face.ok);
  // The brightest colour behind the article text and the labels.
  double fieldMax = 0;
  for (int y = 120; y <= 316; ++y)
    for (int x = 50; x < 640; ++x) fieldMax = std::max(fieldMax, Luminance(face.palette[face.at(x, y)]));
  const int codes[] = {251, 249, 252, 32, 147, 214, 190};
  for (int c : codes) EXPECT_GE(Contrast(Luminance(face.palette[size_t(c)]), fieldMax), 4.5) << "colour " << c;
  // White text and the lit label stand out most.
  std::array<uint8_t, 3> white{255, 255, 255};
  EXPECT_GE(Contrast(Luminance(white), fieldMax), 10.0);
  for (int a : codes) {
    EXPECT_GT(DeltaE(face.palette[size_t(a)], white), 15.0) << "colour " << a << " against white text";
    for (int b : codes)
      if (a < b) {
        EXPECT_GT(DeltaE(face.palette[size_t(a)], face.palette[size_t(b)]), 20.0) << a << " vs " << b;
      }
  }
}

TEST(MenuPalette, FixedRolesHaveFittingColours) {
  const auto& pal = Face().palette;
  EXPECT_EQ(pal[0], (std::array<uint8_t, 3>{0, 0, 0})) << "0 is black";
  EXPECT_EQ(pal[253][2] >> 2, 0) << "253 is yellow";
  EXPECT_EQ(pal[253][0] >> 2, 63);
  EXPECT_EQ(pal[254][0] >> 2, 63) << "254 is white";
  // The pointer: a light body with edges and shadow shading off darker.
  const int pointer[] = {190, 156, 120, 116, 80, 40, 240, 236};
  for (size_t i = 1; i < std::size(pointer); ++i)
    EXPECT_LT(Luminance(pal[size_t(pointer[i])]), Luminance(pal[size_t(pointer[i - 1])])) << pointer[i];
  // Label rim: light to dark bevel tones, then the outline and shadow,
  // all darker than the white body but the light side clearly visible.
  const int rim[] = {245, 45, 49, 130, 7, 8};
  for (size_t i = 1; i < std::size(rim); ++i)
    EXPECT_LT(Luminance(pal[size_t(rim[i])]), Luminance(pal[size_t(rim[i - 1])])) << rim[i];
  EXPECT_LT(Luminance(pal[245]), 0.95);
  EXPECT_LT(Luminance(pal[7]), 0.01);
}

TEST(MenuPicture, NeverUsesTheEntriesTheProgramFades) {
  const DecodedGif& face = Face();
  ASSERT_TRUE(face.ok);
  for (uint8_t p : face.pixels) {
    ASSERT_NE(p, 253);
    ASSERT_NE(p, 254);
  }
}

TEST(MenuPicture, FieldBehindTheLabelsIsCalm) {
  const DecodedGif& face = Face();
  ASSERT_TRUE(face.ok);
  double sum = 0, sum2 = 0;
  int n = 0;
  for (int y = 120; y <= 316; ++y)
    for (int x = 50; x < 640; ++x) {
      double l = Luminance(face.palette[face.at(x, y)]);
      sum += l, sum2 += l * l, ++n;
    }
  double mean = sum / n, deviation = std::sqrt(sum2 / n - mean * mean);
  EXPECT_LT(mean, 0.03);
  EXPECT_LT(deviation, 0.01);
}

}  // namespace
