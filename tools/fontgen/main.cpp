// zelto-fontgen: makes the program's two 8x16 fonts from PC console fonts.
//
//   zelto-fontgen --text FONT.psf.gz --setup FONT.psf.gz --output font_data.cpp
//
// Each font is reordered into the program's character set (code page 866
// with the PC pictograms and symbols, see code_page.h) through the font's
// unicode table and written as 4096 bytes: 16 rows of one byte per glyph,
// bit 7 leftmost. Any missing file, unreadable font or missing character
// stops the build with a message that says which.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "code_page.h"
#include "psf.h"

namespace {

constexpr int kGlyphHeight = 16;
constexpr int kGlyphs = 256;

struct Options {
  std::string textFont;
  std::string setupFont;
  std::string output;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "zelto-fontgen: %s\n", message.c_str());
  std::exit(1);
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) Fail("option " + flag + " needs a value");
    const std::string value = argv[++i];
    if (flag == "--text")
      options.textFont = value;
    else if (flag == "--setup")
      options.setupFont = value;
    else if (flag == "--output")
      options.output = value;
    else
      Fail("unknown option " + flag);
  }
  if (options.textFont.empty() || options.setupFont.empty() || options.output.empty())
    Fail("usage: zelto-fontgen --text FONT.psf.gz --setup FONT.psf.gz --output FILE.cpp");
  return options;
}

fontgen::PsfFont LoadFont(const std::string& path) {
  if (!std::filesystem::is_regular_file(path))
    Fail("font file " + path +
         " not found; it comes with Debian's console-setup-linux package (apt-get install console-setup-linux)");
  fontgen::PsfFont font;
  std::string error;
  if (!fontgen::LoadPsfFile(path, font, error)) Fail("cannot read font file " + path + ": " + error);
  if (font.width != 8 || font.height != kGlyphHeight)
    Fail("font file " + path + " is " + std::to_string(font.width) + "x" + std::to_string(font.height) +
         ", an 8x16 font is needed");
  if (font.glyphOfCodePoint.empty()) Fail("font file " + path + " has no unicode table to map its glyphs");
  return font;
}

int FindGlyph(const fontgen::PsfFont& font, char32_t character) {
  if (auto it = font.glyphOfCodePoint.find(character); it != font.glyphOfCodePoint.end()) return it->second;
  for (char32_t standIn : fontgen::StandInsFor(character))
    if (auto it = font.glyphOfCodePoint.find(standIn); it != font.glyphOfCodePoint.end()) return it->second;
  return -1;
}

std::vector<uint8_t> ReorderToCharacterSet(const fontgen::PsfFont& font, const std::string& path) {
  std::vector<uint8_t> glyphs(kGlyphs * kGlyphHeight, 0);
  const auto& characterSet = fontgen::PcCharacterSet();
  for (int code = 1; code < kGlyphs; ++code) {  // code 0 stays the empty glyph
    const int glyph = FindGlyph(font, characterSet[code]);
    if (glyph < 0) {
      char message[160];
      std::snprintf(message, sizeof message, "font file %s has no glyph for code %02Xh (U+%04X)", path.c_str(), code,
                    unsigned(characterSet[code]));
      Fail(message);
    }
    std::copy(font.glyphs[glyph].begin(), font.glyphs[glyph].end(), glyphs.begin() + code * kGlyphHeight);
  }
  return glyphs;
}

void WriteArray(std::ostream& out, const char* name, const std::vector<uint8_t>& glyphs) {
  out << "const uint8_t " << name << "[4096] = {\n";
  char line[160];
  for (int code = 0; code < kGlyphs; ++code) {
    out << "   ";
    for (int row = 0; row < kGlyphHeight; ++row) {
      std::snprintf(line, sizeof line, " 0x%02X,", glyphs[code * kGlyphHeight + row]);
      out << line;
    }
    std::snprintf(line, sizeof line, "  // %02Xh\n", code);
    out << line;
  }
  out << "};\n";
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  const auto textGlyphs = ReorderToCharacterSet(LoadFont(options.textFont), options.textFont);
  const auto setupGlyphs = ReorderToCharacterSet(LoadFont(options.setupFont), options.setupFont);

  // Only file names go into the output, so it is the same on every machine.
  std::ostringstream out;
  out << "// Made by zelto-fontgen from " << FileName(options.textFont) << " (text font) and "
      << FileName(options.setupFont) << " (setup font). Do not edit.\n"
      << "#include \"gfx/font_data.h\"\n\nnamespace gfx {\n\n";
  WriteArray(out, "kTextFontData", textGlyphs);
  out << "\n";
  WriteArray(out, "kSetupFontData", setupGlyphs);
  out << "\n}  // namespace gfx\n";

  // Written beside the target and renamed, so a failed run leaves no half file.
  const std::string temporary = options.output + ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) Fail("cannot write " + temporary);
  }
  std::error_code error;
  std::filesystem::rename(temporary, options.output, error);
  if (error) Fail("cannot rename " + temporary + " to " + options.output + ": " + error.message());
  return 0;
}
