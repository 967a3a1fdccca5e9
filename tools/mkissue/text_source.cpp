/*
 * Converts UTF-8 article text to the fixed-size code page 866 block of a catalogue slot, and such
 * a block back to text. On the way in, the source is cut into lines, and each is encoded, measured
 * and appended with CR LF; missing lines are added empty and the rest of the slot is filled.
 * Problems leave the block empty, while warnings about characters that the font draws differently
 * do not. The way back relies on the same layout: a header line, then the slot's count of lines,
 * each ended by a carriage return.
 */
#include "text_source.h"

#include <array>
#include <cstdio>
#include <optional>

#include "codepage/code_page.h"

namespace mkissue {

namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

std::string Where(std::string_view sourceName, size_t line) {
  return std::string(sourceName) + ":" + std::to_string(line) + ": ";
}

std::string CodePointName(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

// One source line in code page 866, or a problem naming the column. A
// character stored where the font draws another symbol adds a warning.
std::optional<std::string> EncodeLine(std::string_view utf8, std::string& problem, std::vector<std::string>& warnings) {
  std::string cp866;
  size_t column = 1;
  for (size_t at = 0; at < utf8.size(); ++column) {
    // NextUtf8 moves the position past the character it reads, so the loop itself counts only
    // columns. These are characters, not bytes.
    const std::optional<char32_t> character = codepage::NextUtf8(utf8, at);
    const std::string place = "column " + std::to_string(column) + ": ";
    if (!character) {
      problem = place + "not UTF-8";
      return std::nullopt;
    }
    // A carriage return let through here would end a line early when SlotLines reads the block.
    // Sources with CR LF ends are refused for the same reason, as lines are cut at LF alone.
    if (*character < 0x20 || *character == 0x7F) {
      problem = place + "control character " + CodePointName(*character) +
                (*character == '\t'   ? " (a tab)"
                 : *character == '\r' ? " (lines end with LF alone)"
                                      : "");
      return std::nullopt;
    }
    const std::optional<uint8_t> byte = codepage::EncodeCp866(*character);
    if (!byte) {
      std::string shown;
      codepage::AppendUtf8(shown, *character);
      problem = place + "'" + shown + "' (" + CodePointName(*character) + ") is not in code page 866";
      return std::nullopt;
    }
    // Encoding and decoding again reveals a byte whose symbol in the font differs. The byte is
    // stored all the same.
    if (codepage::DecodeCp866(*byte) != *character) {
      std::string source, shown;
      codepage::AppendUtf8(source, *character);
      codepage::AppendUtf8(shown, codepage::DecodeCp866(*byte));
      warnings.push_back(place + "'" + source + "' (" + CodePointName(*character) + ") shows as '" + shown + "' (" +
                         CodePointName(codepage::DecodeCp866(*byte)) + ") in the reader's font");
    }
    cp866 += static_cast<char>(*byte);
  }
  return cp866;
}

// A final line feed adds no empty line: "a\nb\n" and "a\nb" both give two lines, and empty input
// gives none. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> SourceLines(std::string_view utf8) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < utf8.size()) {
    const size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(utf8.substr(start));
      break;
    }
    lines.push_back(utf8.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::optional<std::string> MisdrawnByteWarning(uint8_t byte) {
  // The characters of standard code page 866 that the encoder accepts at a
  // place where the font has a symbol of its own.
  static const std::array<char32_t, 256> meant = [] {
    std::array<char32_t, 256> table{};
    // Inverts the encoder by trying each character from 0x80 to 0x2FFF, once, on the first call. A
    // zero left in the table means that no mismatch was found for that byte.
    for (char32_t c = 0x80; c < 0x3000; ++c) {
      const std::optional<uint8_t> b = codepage::EncodeCp866(c);
      if (b && codepage::DecodeCp866(*b) != c) table[*b] = c;
    }
    return table;
  }();
  if (meant[byte] == 0) return std::nullopt;
  std::string source, shown;
  codepage::AppendUtf8(source, meant[byte]);
  codepage::AppendUtf8(shown, codepage::DecodeCp866(byte));
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02Xh", byte);
  return std::string("byte ") + hex + " shows as '" + shown + "' in the reader's font, code page 866 has '" + source +
         "' there";
}

// Expects encoded text, where one byte is one character. A code is '@' with a digit from 1 to 8
// and takes no width: "a@3b" is 2 wide, but "a@9b" is 4. In "@1@2x" the second '@' follows a code
// and so is shown, which gives 3.
size_t ShownWidth(std::string_view line) {
  size_t width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '@' && i + 1 < line.size() && line[i + 1] >= '1' && line[i + 1] <= '8') {
      i += 2;  // the code; the character after it is shown whatever it is
      if (i >= line.size()) break;
    }
    ++width;
  }
  return width;
}

Conversion ConvertTextSource(std::string_view utf8, const issue::CatalogueEntry& slot, std::string_view sourceName) {
  Conversion result;
  const auto complain = [&](size_t line, const std::string& what) {
    result.problems.push_back(Where(sourceName, line) + what);
  };
  const std::vector<std::string_view> sourceLines = SourceLines(utf8);
  if (sourceLines.empty()) {
    complain(1, "empty: a text starts with its header line");
    return result;
  }
  const size_t shownLines = sourceLines.size() - 1;
  if (shownLines > slot.lineCount) {
    complain(slot.lineCount + 2, "the text has " + std::to_string(shownLines) +
                                     " lines after the header, its slot holds " + std::to_string(slot.lineCount));
  }
  // Only the last page may be empty lines added here.
  const size_t fewestLines = slot.lineCount > kLinesPerPage - 1 ? slot.lineCount - (kLinesPerPage - 1) : 0;
  // If a page had 20 lines, a slot of 60 would need 60 - 19 = 41, the first line of its third
  // page. A slot shorter than a page needs none.
  if (shownLines < fewestLines) {
    complain(sourceLines.size(), "the text has " + std::to_string(shownLines) + " lines after the header, at least " +
                                     std::to_string(fewestLines) + " of its " + std::to_string(slot.lineCount) +
                                     " are needed (only the last page may be left empty)");
  }

  std::vector<uint8_t>& plain = result.plain;
  std::optional<size_t> overBudgetProblem;
  const size_t linesToWrite = std::min<size_t>(sourceLines.size(), size_t{slot.lineCount} + 1);
  // Runs over the header and all the slot's lines, however many the source has. Past its end the
  // line stays empty but still costs two bytes of the budget; source lines beyond the slot are not
  // encoded.
  for (size_t n = 0; n < size_t{slot.lineCount} + 1; ++n) {
    const size_t lineNumber = n + 1;
    std::string cp866;
    if (n < linesToWrite) {
      std::string problem;
      std::vector<std::string> warnings;
      const std::optional<std::string> encoded = EncodeLine(sourceLines[n], problem, warnings);
      for (const std::string& warning : warnings) result.warnings.push_back(Where(sourceName, lineNumber) + warning);
      if (!encoded) {
        complain(lineNumber, problem);
        continue;
      }
      cp866 = *encoded;
      const bool isHeader = n == 0;
      // The header is free of the width limit but not of the byte limit below.
      if (!isHeader && ShownWidth(cp866) > kMaxShownChars) {
        complain(lineNumber,
                 std::to_string(ShownWidth(cp866)) + " characters shown, at most " + std::to_string(kMaxShownChars));
      }
      if (cp866.size() > kMaxLineBytes) {
        complain(lineNumber, std::to_string(cp866.size()) + " bytes with its colour codes, the viewer keeps " +
                                 std::to_string(kMaxLineBytes));
      }
    }
    plain.insert(plain.end(), cp866.begin(), cp866.end());
    plain.insert(plain.end(), {kCarriageReturn, kLineFeed});
    if (plain.size() > slot.byteCount && !overBudgetProblem) {
      // Taken before the call, this is the index the new message will get. Only the first line to
      // pass the budget is reported, and an added empty line is charged to the last source line.
      overBudgetProblem = result.problems.size();
      complain(std::min(lineNumber, sourceLines.size()),
               "the text passes its slot of " + std::to_string(slot.byteCount) + " bytes on this line");
    }
  }
  // The total is known only after the loop, and must be read before the block is cleared below.
  if (overBudgetProblem) {
    result.problems[*overBudgetProblem] += " (" + std::to_string(plain.size()) + " bytes in all, 2 for each line end)";
  }
  if (!result.problems.empty()) {
    result.plain.clear();
    return result;
  }
  // This can only lengthen the block, as passing byteCount has already counted as a problem.
  plain.resize(slot.byteCount, kSlotFill);
  return result;
}

// Stopping after the header and lineCount lines keeps the fill out of the result. Bytes after the
// last carriage return are dropped, so a block with too few line ends gives fewer lines.
std::vector<std::string> SlotLines(std::span<const uint8_t> plain, uint16_t lineCount) {
  std::vector<std::string> lines;
  std::string line;
  for (const uint8_t byte : plain) {
    if (lines.size() == size_t{lineCount} + 1) break;
    if (byte == kCarriageReturn) {
      lines.push_back(line);
      line.clear();
    } else if (byte != kLineFeed) {
      line += static_cast<char>(byte);
    }
  }
  return lines;
}

// Colour codes stay in the text as they are, and empty lines added to fill the slot come back as
// empty lines.
std::string SlotToSource(std::span<const uint8_t> plain, uint16_t lineCount) {
  std::string source;
  for (const std::string& line : SlotLines(plain, lineCount)) {
    source += codepage::Cp866ToUtf8(line);
    source += '\n';
  }
  return source;
}

}  // namespace mkissue
