#include "gfx/fonts.h"

#include <array>
#include <string>
#include <vector>

#include "video_fixture.h"

namespace {

// A font in which every glyph names its code: row 0 holds the code's bits
// and rows 1..15 are solid, so a drawn cell shows which character it is and,
// through any solid row, its colour.
std::array<uint8_t, 4096> SelfNamingFont() {
  std::array<uint8_t, 4096> font{};
  for (int code = 0; code < 256; ++code) {
    font[16 * code] = static_cast<uint8_t>(code);
    for (int row = 1; row < 16; ++row) font[16 * code + row] = 0xFF;
  }
  return font;
}

class TextDrawTest : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    FillVideo(0);
    gfx::textFontAddress = font_.data();
  }
  void TearDown() override {
    gfx::textFontAddress = gfx::TextFont;
    VideoTest::TearDown();
  }

  struct Box {
    int left = 10000, top = 10000, right = -1, bottom = -1;
    int count = 0;
  };
  static Box Drawn() {
    Box box;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (ScreenPixel(x, y) != 0) {
          box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y),
                 box.count + 1};
        }
    return box;
  }

  std::array<uint8_t, 4096> font_ = SelfNamingFont();
};

struct CellCase {
  const char* what;
  std::string text;
  uint16_t x, y;
  uint8_t scaleX, scaleY;
  int left, top, right, bottom;  // of everything drawn; right < 0 when nothing is
};

TEST_F(TextDrawTest, DrawTextFillsCellsOnePixelRightAndBelowItsOrigin) {
  const CellCase cases[] = {
      {"one character", "\xFF", 0, 0, 1, 1, 1, 1, 8, 16},
      {"scale 2 x 3", "\xFF", 0, 0, 2, 3, 1, 1, 16, 48},
      {"characters advance by 8 x scaleX", "\xFF\xFF\xFF", 100, 50, 3, 1, 101, 51, 172, 66},
      {"scaleX 0", "\xFF", 10, 10, 0, 1, 0, 0, -1, 0},
      {"scaleY 0", "\xFF", 10, 10, 1, 0, 0, 0, -1, 0},
      {"empty text", "", 10, 10, 1, 1, 0, 0, -1, 0},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.what);
    FillVideo(0);
    gfx::DrawText(c.x, c.y, 77, c.scaleX, c.scaleY, c.text);
    const Box box = Drawn();
    if (c.right < 0) {
      EXPECT_EQ(box.count, 0);
      continue;
    }
    EXPECT_EQ(box.left, c.left);
    EXPECT_EQ(box.top, c.top);
    EXPECT_EQ(box.right, c.right);
    EXPECT_EQ(box.bottom, c.bottom);
    EXPECT_EQ(box.count, (c.right - c.left + 1) * (c.bottom - c.top + 1)) << "glyph FFh is solid";
  }
}

TEST_F(TextDrawTest, EachGlyphPixelBecomesAScaledBlockAndClearBitsStayUntouched) {
  FillVideo(5);
  gfx::DrawText(0, 0, 77, 2, 3, "A");  // row 0 of the glyph: 01000001
  // Glyph row 0 covers screen rows 1..3; its bit 6 is columns 3..4, bit 0 columns 15..16.
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 16; ++x) EXPECT_EQ(ScreenPixel(x, y), (x == 3 || x == 4 || x >= 15) ? 77 : 5) << x << "," << y;
  EXPECT_EQ(ScreenPixel(1, 4), 77);  // the solid rows
  EXPECT_EQ(ScreenPixel(0, 4), 5);
  EXPECT_EQ(ScreenPixel(17, 4), 5);
  EXPECT_EQ(ScreenPixel(16, 49), 5);
}

TEST_F(TextDrawTest, DrawTextOpaquePaintsTheWholeCell) {
  FillVideo(5);
  gfx::DrawTextOpaque(20, 30, 77, 9, 1, 1, std::string(1, '\0'));  // glyph 0: row 0 clear, the rest solid
  for (int y = 31; y <= 46; ++y)
    for (int x = 21; x <= 28; ++x) ASSERT_EQ(ScreenPixel(x, y), y == 31 ? 9 : 77) << x << "," << y;
  EXPECT_EQ(ScreenPixel(20, 31), 5);
  EXPECT_EQ(ScreenPixel(29, 31), 5);
  EXPECT_EQ(ScreenPixel(21, 30), 5);
  EXPECT_EQ(ScreenPixel(21, 47), 5);

  // With the real font a space is all background.
  gfx::textFontAddress = gfx::TextFont;
  FillVideo(5);
  gfx::DrawTextOpaque(0, 0, 77, 0, 1, 1, " ");
  int background = 0, untouched = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool inCell = x >= 1 && x <= 8 && y >= 1 && y <= 16;
      background += inCell && ScreenPixel(x, y) == 0;
      untouched += !inCell && ScreenPixel(x, y) == 5;
    }
  EXPECT_EQ(background, 128);
  EXPECT_EQ(untouched, 640 * 480 - 128);
}

// What DrawCodedText put on the screen: the character and colour of each
// 8-pixel step from x, read back through the self-naming font.
struct Cell {
  char character;
  uint8_t colour;
  bool operator==(const Cell&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cell& cell) {
  return out << "'" << cell.character << "'/" << int(cell.colour);
}

struct CodedCase {
  std::string text;
  std::vector<Cell> cells;
};

TEST_F(TextDrawTest, DrawCodedTextObeysColourCodes) {
  const CodedCase cases[] = {
      {"ab@3cd", {{'a', 100}, {'b', 100}, {'c', 249}, {'d', 249}}},
      {"@9x", {{'@', 100}, {'9', 100}, {'x', 100}}},
      {"x@5", {{'x', 100}}},
      {"@1@2x", {{'@', 254}, {'2', 254}, {'x', 254}}},
      {"@", {{'@', 100}}},
      {"a@", {{'a', 100}, {'@', 100}}},
      {"@0a@9", {{'@', 100}, {'0', 100}, {'a', 100}, {'@', 100}, {'9', 100}}},
      {"@1a@2b@3c@4d@5e@6f@7g@8h",
       {{'a', 254}, {'b', 251}, {'c', 249}, {'d', 252}, {'e', 32}, {'f', 147}, {'g', 214}, {'h', 190}}},
      {"@4@", {{'@', 252}}},
      {"", {}},
  };
  for (const CodedCase& c : cases) {
    SCOPED_TRACE(c.text);
    FillVideo(0);
    gfx::DrawCodedText(50, 200, 100, 1, 1, c.text);
    std::vector<Cell> cells;
    for (int pen = 50; ScreenPixel(pen + 1, 202) != 0; pen += 8) {
      char character = 0;
      for (int b = 0; b < 8; ++b) character = static_cast<char>(character << 1 | (ScreenPixel(pen + 1 + b, 201) != 0));
      cells.push_back({character, ScreenPixel(pen + 1, 202)});
    }
    EXPECT_EQ(cells, c.cells);
    EXPECT_EQ(ScreenPixel(50, 202), 0) << "nothing left of the first cell";
  }
}

TEST_F(TextDrawTest, DrawCodedTextAdvancesEightPixelsWhateverTheScale) {
  gfx::DrawCodedText(50, 100, 100, 2, 1, "a@2b");
  // a covers 51..66, b 59..74 and is drawn over a's right half.
  EXPECT_EQ(ScreenPixel(55, 103), 100);
  EXPECT_EQ(ScreenPixel(60, 103), 251);
  EXPECT_EQ(ScreenPixel(74, 103), 251);
  EXPECT_EQ(ScreenPixel(75, 103), 0);
}

// A label font of the real layout: one record per code 32..255, most of
// them empty, a few small glyphs with ink, rim colours and transparency.
std::vector<uint8_t> TestLabelFont() {
  std::vector<uint8_t> font;
  for (int code = 32; code < 256; ++code) {
    font.push_back(static_cast<uint8_t>(code));
    if (code == ' ') {
      font.insert(font.end(), {3, 1, 0, 0, 0});
    } else if (code == 'a') {  // two columns of three, column by column
      font.insert(font.end(), {2, 3, 0xFF, 7, 0, 0xFF, 0xFF, 45});
    } else if (code == 'b') {
      font.insert(font.end(), {1, 2, 0xFF, 130});
    } else {
      font.insert(font.end(), {0, 0});
    }
  }
  font.resize(gfx::kLabelFontBytes, 0);
  return font;
}

struct LabelProbe {
  int x, y;
  uint8_t colour;
};

struct LabelCase {
  std::string text;
  std::vector<LabelProbe> probes;
};

TEST_F(TextDrawTest, DrawLabelMovesThePenByGlyphWidthsOnly) {
  const auto font = TestLabelFont();
  const std::vector<LabelProbe> aAt10 = {{10, 20, 251}, {10, 21, 7},   {10, 22, 5},
                                         {11, 20, 251}, {11, 21, 251}, {11, 22, 45}};
  auto with = [](std::vector<LabelProbe> probes, std::initializer_list<LabelProbe> more) {
    probes.insert(probes.end(), more);
    return probes;
  };
  const LabelCase cases[] = {
      {"a", with(aAt10, {{12, 20, 5}, {9, 20, 5}, {10, 19, 5}})},
      {"ab", with(aAt10, {{12, 20, 251}, {12, 21, 130}, {12, 22, 5}, {13, 20, 5}})},
      {"Ab", {{10, 20, 251}, {10, 21, 130}, {11, 20, 5}}},  // a zero-width record moves nothing
      {"a b", with(aAt10, {{12, 20, 5}, {14, 20, 5}, {15, 20, 251}, {15, 21, 130}})},
      {"\x05"
       "b",
       {{10, 20, 251}, {10, 21, 130}}},  // no record for a code below 32: nothing drawn, no pen move
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.text);
    FillVideo(5);
    gfx::DrawLabel(10, 20, 251, c.text, font.data());
    for (const LabelProbe& p : c.probes) EXPECT_EQ(ScreenPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  }
}

}  // namespace
