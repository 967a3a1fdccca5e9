// The whole issue as files anyone can read without the reader: the articles
// as UTF-8 text, the text-mode screens as ANSI, text and PNG, the pictures
// as PNG, the music modules, and an index.html that lists them as the main
// menu does.
//
// The pieces come from the reader's own code wherever the reader has it: an
// article is what its save key writes, a text-mode screen is what its
// terminal renders in its font, a picture is shown in the colours the
// reader's palette gives it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "issue/catalogue.h"
#include "issue_image.h"
#include "platform/embed.h"

namespace mkissue {

// The article as the reader saves it (title, author, the lines with their
// colour codes dropped), in UTF-8 with LF line ends.
std::string ExportedArticle(std::span<const uint8_t> plainSlot, const issue::CatalogueEntry& entry);

// A text-mode text rendered by the reader's terminal: every row it reached
// (at least a screen's 25, at most the rows text memory keeps), as a PNG of
// what the 720x400 display shows of them with 9-dot cells (nothing when it
// cannot be encoded); and the same rows as plain UTF-8 text, trailing blanks
// dropped.
struct RenderedAnsi {
  std::optional<std::vector<uint8_t>> png;
  std::string text;
};
RenderedAnsi RenderAnsiScreen(std::span<const uint8_t> shownBytes);

// The two halves of RenderAnsiScreen. RenderAnsiRows renders the text into
// a fresh machine's text memory and answers the rows it reached (25 to the
// rows text memory keeps); AnsiRowsText and AnsiRowsPng then make the
// text and the PNG of that many rows of text memory.
int RenderAnsiRows(std::span<const uint8_t> shownBytes);
std::string AnsiRowsText(int rows);
std::optional<std::vector<uint8_t>> AnsiRowsPng(int rows);

// A picture of the issue decoded by giflib, in the colours the reader shows
// (the table's components cut to the DAC's 6 bits and widened back), or
// nothing with the reason in `error`.
std::optional<platform::IndexedFrame> DecodePicture(std::span<const uint8_t> gif, std::string& error);

// The PNG file that `write` writes, or nothing when it fails.
std::optional<std::vector<uint8_t>> EncodedPng(const std::function<bool(std::FILE*)>& write);

std::string HtmlEscaped(std::string_view text);

struct ExportReport {
  std::vector<std::string> written;  // the file names, in the order written
  std::vector<std::string> problems;
};

// Checks the issue and writes every piece into `directory` (made if need
// be), index.html last. Nothing is written for an issue with problems, a
// piece that cannot be made, or a name in `directory` that may not be
// written (see OutputProblem); a write that fails on the way stops the
// export there, before the index.
ExportReport ExportIssue(const IssueImage& image, const std::filesystem::path& directory);

}  // namespace mkissue
