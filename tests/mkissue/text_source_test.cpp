#include "text_source.h"

#include <gtest/gtest.h>

#include "codepage/code_page.h"

namespace {

issue::CatalogueEntry Slot(uint16_t byteCount, uint16_t lineCount) {
  issue::CatalogueEntry entry{};
  entry.kind = issue::EntryKind::Text;
  entry.byteCount = byteCount;
  entry.lineCount = lineCount;
  return entry;
}

std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string Repeat(std::string_view piece, size_t count) {
  std::string text;
  for (size_t n = 0; n < count; ++n) text += piece;
  return text;
}

TEST(ShownWidthTest, ColourCodesTakeNoRoomAsTheViewerDrawsThem) {
  const struct {
    std::string line;
    size_t width;
  } cases[] = {
      {"ab@2cd", 4},  // a code between characters
      {"@9", 2},      // @9 is shown as it stands
      {"x@", 2},      // a lone @ at the end
      {"x@2", 1},     // a code that ends the line
      {"@1@2z", 3},   // the character after a code is shown, even an @
      {"a@b@0", 5},   // @ before anything but 1..8 is text
      {"@8@", 1},    {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(mkissue::ShownWidth(c.line), c.width) << "'" << c.line << "'";
}

TEST(ConvertTextSourceTest, WritesTheLineCountWithCrLfAndFillsTheSlot) {
  const mkissue::Conversion result = mkissue::ConvertTextSource("head\nab\n@2cd\n", Slot(40, 3), "t.txt");
  ASSERT_TRUE(result.problems.empty()) << result.problems[0];
  const std::string expected = "head\r\nab\r\n@2cd\r\n\r\n";
  EXPECT_EQ(AsString(result.plain), expected + Repeat(" ", 40 - expected.size()));

  // A last line without its LF is a line all the same; an exact fit is fine.
  const mkissue::Conversion exact = mkissue::ConvertTextSource("h\nx\ny", Slot(9, 2), "t.txt");
  ASSERT_TRUE(exact.problems.empty()) << exact.problems[0];
  EXPECT_EQ(AsString(exact.plain), "h\r\nx\r\ny\r\n");
}

TEST(ConvertTextSourceTest, WritesCodePage866AsTheReaderShowsIt) {
  // Cyrillic, box drawing, the font's symbols, and standard code page 866
  // at the places the font fills with symbols.
  const mkissue::Conversion result = mkissue::ConvertTextSource("Пр\nАя─░±≥■·Ё№\n", Slot(20, 1), "t.txt");
  ASSERT_TRUE(result.problems.empty()) << result.problems[0];
  const std::vector<uint8_t> expected = {0x8F, 0xE0, 13,   10,   0x80, 0xEF, 0xC4, 0xB0,
                                         0xF1, 0xF2, 0xFE, 0xFA, 0xF0, 0xFC, 13,   10};
  EXPECT_EQ(std::vector<uint8_t>(result.plain.begin(), result.plain.begin() + expected.size()), expected);
  EXPECT_EQ(codepage::Cp866ToUtf8("\x8f\xe0\xf1\xfe"), "Пр±■");
}

// Standard code page 866 stored where the font draws a symbol of its own is
// built, with a warning naming the place; the font's own symbols are not.
TEST(ConvertTextSourceTest, WarnsAboutCharactersTheFontDrawsAsAnotherSymbol) {
  const mkissue::Conversion result = mkissue::ConvertTextSource("ё\nВсё ±1 №5\n", Slot(30, 1), "t.txt");
  ASSERT_TRUE(result.problems.empty()) << result.problems[0];
  EXPECT_EQ(result.warnings, (std::vector<std::string>{
                                 "t.txt:1: column 1: 'ё' (U+0451) shows as '±' (U+00B1) in the reader's font",
                                 "t.txt:2: column 3: 'ё' (U+0451) shows as '±' (U+00B1) in the reader's font",
                                 "t.txt:2: column 8: '№' (U+2116) shows as 'ⁿ' (U+207F) in the reader's font",
                             }));
  EXPECT_EQ(mkissue::MisdrawnByteWarning(0xF1),
            "byte F1h shows as '±' in the reader's font, code page 866 has 'ё' there");
  for (const uint8_t byte : {uint8_t{'e'}, uint8_t{0xA5}, uint8_t{0xFE}, uint8_t{0xF8}})
    EXPECT_EQ(mkissue::MisdrawnByteWarning(byte), std::nullopt) << int(byte);
}

TEST(ConvertTextSourceTest, RefusesWhatTheViewerCannotShowNamingFileAndLine) {
  const std::string wide73 = "@2" + Repeat("x", 71) + "@3yz";  // 73 shown
  const struct {
    const char* what;
    std::string source;
    issue::CatalogueEntry slot;
    std::string problem;
  } cases[] = {
      {"empty source", "", Slot(100, 1), "t.txt:1: empty"},
      {"more lines than the slot", "h\na\nb\nc\n", Slot(100, 2),
       "t.txt:4: the text has 3 lines after the header, its slot holds 2"},
      {"more than a page left empty", "h\n" + Repeat("\n", 7), Slot(200, 20),
       "t.txt:8: the text has 7 lines after the header, at least 8"},
      {"74 characters shown", "h\n" + wide73 + "!\n", Slot(200, 1), "t.txt:2: 74 characters shown, at most 73"},
      {"more than 100 bytes", "h\n" + Repeat("x", 10) + Repeat("@1", 46) + "\n", Slot(200, 1), "t.txt:2: 102 bytes"},
      {"over the slot", "h\nabcdef\nghijkl\nmn\n", Slot(16, 3),
       "t.txt:3: the text passes its slot of 16 bytes on this line (23 bytes in all"},
      {"padding over the slot", "h\nabcdef\n", Slot(12, 3), "t.txt:2: the text passes its slot of 12 bytes"},
      {"a curly quote", "h\nsay \xe2\x80\x9chi\n", Slot(100, 1),
       "t.txt:2: column 5: '\xe2\x80\x9c' (U+201C) is not in code page 866"},
      {"a tab", "h\na\tb\n", Slot(100, 1), "t.txt:2: column 2: control character U+0009 (a tab)"},
      {"a DOS line end", "h\r\nab\n", Slot(100, 1), "t.txt:1: column 2: control character U+000D"},
      {"not UTF-8", "h\nab\xc0\xaf\n", Slot(100, 1), "t.txt:2: column 3: not UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const mkissue::Conversion result = mkissue::ConvertTextSource(c.source, c.slot, "t.txt");
    ASSERT_FALSE(result.problems.empty());
    EXPECT_TRUE(result.plain.empty());
    EXPECT_EQ(result.problems[0].substr(0, c.problem.size()), c.problem) << result.problems[0];
  }
  // The widest line that still fits, colour codes and all.
  EXPECT_TRUE(mkissue::ConvertTextSource("h\n" + wide73 + "\n", Slot(200, 1), "t.txt").problems.empty());
}

TEST(SlotToSourceTest, GivesTheSourceBackWithItsPaddingLines) {
  const std::string source = "ZELTO#3 x.txt\n@2Заголовок\n\nend @ @9\n";
  const mkissue::Conversion result = mkissue::ConvertTextSource(source, Slot(80, 5), "x.txt");
  ASSERT_TRUE(result.problems.empty()) << result.problems[0];
  EXPECT_EQ(mkissue::SlotToSource(result.plain, 5), source + "\n\n");
  // The viewer's way of cutting lines: a lone CR ends one, LF is dropped.
  const std::vector<uint8_t> stored = {'h', 13, 'a', 10, 'b', 13, 10, 'c', 13, 'd', 13};
  EXPECT_EQ(mkissue::SlotLines(stored, 2), (std::vector<std::string>{"h", "ab", "c"}));
  EXPECT_EQ(mkissue::SlotLines(stored, 9).size(), 4u);
}

}  // namespace
