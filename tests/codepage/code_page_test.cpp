// The one code page table: what a byte means to the console, to typed text,
// to the tools and to the fonts.
#include <gtest/gtest.h>

#include <string>

#include "codepage/code_page.h"
#include "platform/machine/machine.h"

namespace {

struct ByteMeaning {
  uint8_t byte;
  const char* utf8;  // the character the reader's font draws there
};

// F0h..FFh hold the PC's symbols, not standard code page 866's Ё ё Є ...;
// a few rows of the other ranges guard the rest of the table.
constexpr ByteMeaning kMeanings[] = {
    {0xF0, "≡"}, {0xF1, "±"},      {0xF2, "≥"}, {0xF3, "≤"}, {0xF4, "⌠"}, {0xF5, "⌡"}, {0xF6, "÷"},
    {0xF7, "≈"}, {0xF8, "°"},      {0xF9, "∙"}, {0xFA, "·"}, {0xFB, "√"}, {0xFC, "ⁿ"}, {0xFD, "²"},
    {0xFE, "■"}, {0xFF, "\u00a0"}, {0x41, "A"}, {0x80, "А"}, {0x9F, "Я"}, {0xA0, "а"}, {0xAF, "п"},
    {0xB0, "░"}, {0xC4, "─"},      {0xDB, "█"}, {0xDF, "▀"}, {0xE0, "р"}, {0xEF, "я"},
};

TEST(CodePage, EachByteMeansWhatTheFontDraws) {
  for (const ByteMeaning& m : kMeanings) {
    const std::string byte(1, static_cast<char>(m.byte));
    EXPECT_EQ(codepage::Cp866ToUtf8(byte), m.utf8) << std::hex << int{m.byte};
    EXPECT_EQ(platform::Cp866ToUtf8(byte), m.utf8) << "console, byte " << std::hex << int{m.byte};
    EXPECT_EQ(platform::Utf8ToCp866(m.utf8), byte) << "typed " << m.utf8;
  }
}

TEST(CodePage, StandardCp866LettersOfTheSymbolRangeAreTakenAtTheirPlaces) {
  EXPECT_EQ(codepage::EncodeCp866(U'ё'), 0xF1);
  EXPECT_EQ(codepage::EncodeCp866(U'№'), 0xFC);
  EXPECT_EQ(codepage::EncodeCp866(U'€'), std::nullopt);
}

TEST(CodePage, ConsoleAndTypedTextEdges) {
  EXPECT_EQ(platform::Cp866ToUtf8(std::string("a\0b", 3)), "a b");  // character 0 shows as a blank
  EXPECT_EQ(platform::Utf8ToCp866("Привет ░▒▓█"), "\x8f\xe0\xa8\xa2\xa5\xe2 \xb0\xb1\xb2\xdb");
  EXPECT_EQ(platform::Utf8ToCp866("\xff\xfe€"), "???");  // malformed and unmapped
}

}  // namespace
