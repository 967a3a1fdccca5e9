// The label font table the program embeds: record layout, the widths and
// heights the menu layout depends on, and glyphs that are outlined.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "gfx/label_font_data.h"

namespace {

struct Record {
  int code, width, height;
  const uint8_t* pixels;  // column by column
};

std::vector<Record> Records() {
  std::vector<Record> records;
  size_t at = 0;
  while (at + 3 <= sizeof gfx::kLabelFont) {
    Record r{gfx::kLabelFont[at], gfx::kLabelFont[at + 1], gfx::kLabelFont[at + 2], &gfx::kLabelFont[at + 3]};
    records.push_back(r);
    at += 3 + size_t(r.width) * r.height;
  }
  EXPECT_EQ(at, sizeof gfx::kLabelFont) << "records end exactly at the end of the table";
  return records;
}

const std::map<int, int>& ExpectedWidths() {
  static const std::map<int, int> widths = [] {
    std::map<int, int> w = {{' ', 19}, {'!', 10}, {'\'', 10}, {'(', 10}, {')', 10},
                            {',', 10}, {'-', 12}, {'.', 9},   {'?', 20}};
    const int digits[10] = {23, 12, 22, 21, 25, 21, 22, 21, 22, 22};
    for (int d = 0; d < 10; ++d) w['0' + d] = digits[d];
    const int letters[26] = {25, 25, 21, 25, 24, 20, 25, 25, 11, 19, 25, 12, 31,
                             22, 22, 22, 22, 17, 21, 18, 22, 22, 31, 24, 23, 21};
    for (int l = 0; l < 26; ++l) w['a' + l] = letters[l];
    return w;
  }();
  return widths;
}

TEST(LabelFont, HoldsOneRecordPerCodeWithTheTabledWidths) {
  EXPECT_EQ(sizeof gfx::kLabelFont, 32032u);
  std::vector<Record> records = Records();
  ASSERT_EQ(records.size(), 224u);
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    EXPECT_EQ(r.code, int(32 + i));
    auto expected = ExpectedWidths().find(r.code);
    if (expected == ExpectedWidths().end()) {
      EXPECT_EQ(r.width, 0) << "code " << r.code;
      EXPECT_EQ(r.height, 0) << "code " << r.code;
    } else {
      EXPECT_EQ(r.width, expected->second) << "code " << r.code;
      EXPECT_EQ(r.height, 35) << "code " << r.code;
    }
  }
}

TEST(LabelFont, GlyphsAreABodyInsideARimOfFixedColours) {
  const std::set<int> rimColours = {7, 8, 45, 49, 130, 245};
  for (const Record& r : Records()) {
    if (r.width == 0) continue;
    auto px = [&](int x, int y) -> int {
      if (x < 0 || y < 0 || x >= r.width || y >= r.height) return 0;
      return r.pixels[size_t(x) * r.height + size_t(y)];
    };
    int body = 0;
    for (int x = 0; x < r.width; ++x)
      for (int y = 0; y < r.height; ++y) {
        int p = px(x, y);
        if (p == 0) continue;
        if (p == 0xFF) {
          ++body;
          // The body never touches the background or the glyph's edge:
          // it is outlined all round.
          for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            EXPECT_NE(px(x + dx, y + dy), 0) << "code " << r.code << " at " << x << "," << y;
        } else {
          EXPECT_TRUE(rimColours.count(p)) << "code " << r.code << " uses colour " << p;
        }
      }
    if (r.code == ' ') {
      EXPECT_EQ(body, 0);
    } else {
      EXPECT_GE(body, 12) << "code " << r.code << " has a body";
    }
  }
}

TEST(LabelFont, MenuLabelsSitInsideTheirHotRows) {
  // A label's visible pixels stay within the 30 rows from its origin, so
  // neighbouring labels never overlap.
  for (const Record& r : Records()) {
    if (r.width == 0 || r.code < 'a' || r.code > 'z') continue;
    if (std::string("gjpqy").find(char(r.code)) != std::string::npos) continue;  // descenders
    for (int x = 0; x < r.width; ++x)
      for (int y = 30; y < r.height; ++y)
        EXPECT_EQ(r.pixels[size_t(x) * r.height + size_t(y)], 0) << "code " << r.code << " row " << y;
  }
}

}  // namespace
