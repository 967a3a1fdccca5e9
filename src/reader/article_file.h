// Writing an open article to a plain text file in the current directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace reader {

// The third line of every saved article.
inline constexpr std::string_view kSaveBanner =
    "Zelto #3 - the disk magazine of Moth Engine - edited by Ferrum & Nibble";
static_assert(kSaveBanner.size() == 71);

// The bytes of the saved file: "Article by : " and the author, "Name: " and
// the title, the banner, a rule of 72 bytes F7h, an empty line, slots
// 1..lineCount of LineBuffer each after three blanks with their colour codes
// dropped, an empty line, the rule and an empty line; every line ended by
// CR LF.
std::string SavedArticle(std::string_view author, std::string_view title, uint16_t lineCount);

// Creates fileName in the current directory (replacing a file of that name)
// and writes SavedArticle into it. A failure to create, write or close ends
// the program with the run-time error stop and the DOS error number.
void SaveArticle(std::string_view fileName, std::string_view author, std::string_view title, uint16_t lineCount);

}  // namespace reader
