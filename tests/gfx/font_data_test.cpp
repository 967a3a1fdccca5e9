// The generated 8x16 fonts: glyphs in code page 866 order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gfx/font_data.h"

namespace {

struct Font {
  const char* name;
  const uint8_t* glyphs;
};

const uint8_t* Glyph(const uint8_t* font, int code) { return font + 16 * code; }
bool SameGlyph(const uint8_t* font, int a, int b) { return std::memcmp(Glyph(font, a), Glyph(font, b), 16) == 0; }
bool Blank(const uint8_t* font, int code) {
  return std::all_of(Glyph(font, code), Glyph(font, code) + 16, [](uint8_t row) { return row == 0; });
}

class FontDataTest : public ::testing::TestWithParam<Font> {};

TEST_P(FontDataTest, CyrillicLettersSitAtTheirCodePage866Codes) {
  const uint8_t* font = GetParam().glyphs;
  // Cyrillic letters drawn like Latin ones share their glyphs: this pins
  // the capitals (80h..9Fh) and both halves of the small letters.
  const std::pair<int, char> twins[] = {{0x80, 'A'}, {0x8E, 'O'}, {0x90, 'P'}, {0xA5, 'e'},
                                        {0xAE, 'o'}, {0xE0, 'p'}, {0xE1, 'c'}};
  for (auto [cyrillic, latin] : twins) EXPECT_TRUE(SameGlyph(font, cyrillic, latin)) << std::hex << cyrillic;
  // Zhe looks like no Latin letter.
  for (int latin = 'A'; latin <= 'z'; ++latin) EXPECT_FALSE(SameGlyph(font, 0x86, latin));
}

TEST_P(FontDataTest, ShadingAndBoxDrawingSitInTheMiddleOfTheUpperHalf) {
  const uint8_t* font = GetParam().glyphs;
  EXPECT_TRUE(std::all_of(Glyph(font, 0xDB), Glyph(font, 0xDB) + 16, [](uint8_t row) { return row == 0xFF; }));
  EXPECT_EQ(Glyph(font, 0xDC)[0], 0);  // lower half block
  EXPECT_EQ(Glyph(font, 0xDC)[15], 0xFF);
  EXPECT_EQ(Glyph(font, 0xDF)[0], 0xFF);  // upper half block
  EXPECT_EQ(Glyph(font, 0xDF)[15], 0);
  const uint8_t* vertical = Glyph(font, 0xB3);
  EXPECT_NE(vertical[0], 0);
  EXPECT_TRUE(std::all_of(vertical, vertical + 16, [&](uint8_t row) { return row == vertical[0]; }));
  EXPECT_FALSE(SameGlyph(font, 0xB0, 0xB1));  // light and medium shade
}

TEST_P(FontDataTest, PictogramsAndSymbolsFillTheirCodesAndTheBlanksStayBlank) {
  const uint8_t* font = GetParam().glyphs;
  for (int code : {0x00, 0x20, 0xFF}) EXPECT_TRUE(Blank(font, code)) << std::hex << code;
  for (int code = 0x01; code <= 0x1F; ++code) EXPECT_FALSE(Blank(font, code)) << std::hex << code;
  for (int code = 0x21; code <= 0xFE; ++code) EXPECT_FALSE(Blank(font, code)) << std::hex << code;
  EXPECT_FALSE(SameGlyph(font, 0x01, 0x02));  // white and black smiley
  EXPECT_FALSE(SameGlyph(font, 0x10, 0x11));  // right and left pointer
}

INSTANTIATE_TEST_SUITE_P(BothFonts, FontDataTest,
                         ::testing::Values(Font{"text", gfx::kTextFontData}, Font{"setup", gfx::kSetupFontData}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FontData, TheSetupFontIsADifferentDesign) {
  int differing = 0;
  for (int code = 0; code < 256; ++code)
    differing += std::memcmp(Glyph(gfx::kTextFontData, code), Glyph(gfx::kSetupFontData, code), 16) != 0;
  EXPECT_GT(differing, 150);
}

}  // namespace
