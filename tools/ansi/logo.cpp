#include "logo.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "cp866.h"

namespace ansi {
namespace {

constexpr std::uint8_t kLight = 0xB0;  // ░
constexpr std::uint8_t kFull = 0xDB;   // █
constexpr std::uint8_t kUpper = 0xDF;  // ▀
constexpr std::uint8_t kLower = 0xDC;  // ▄
constexpr std::uint8_t kLeft = 0xDD;   // ▌
constexpr std::uint8_t kRight = 0xDE;  // ▐

struct Ink {
  std::uint8_t ch = ' ';
  Pen pen;
};

[[noreturn]] void Fail(int number, const std::string& message) {
  throw std::runtime_error("line " + std::to_string(number) + ": " + message);
}

int Colour(const std::string& word, int limit, int number) {
  std::size_t used = 0;
  int value = -1;
  try {
    value = std::stoi(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != word.size() || value < 0 || value > limit) {
    Fail(number, "colour '" + word + "' is not a number from 0 to " + std::to_string(limit));
  }
  return value;
}

// "glyph fg bg [blink]"
Ink ParseInk(const std::string& text, int number) {
  std::istringstream words(text);
  std::string glyph, fg, bg, flag;
  if (!(words >> glyph >> fg >> bg)) {
    Fail(number, "an ink is: glyph fg bg [blink]");
  }
  const std::string ch = ToCp866(glyph);
  if (ch.size() != 1) {
    Fail(number, "an ink's glyph is one character");
  }
  Ink ink;
  ink.ch = static_cast<std::uint8_t>(ch[0]);
  ink.pen.fg = static_cast<std::uint8_t>(Colour(fg, 15, number));
  ink.pen.bg = static_cast<std::uint8_t>(Colour(bg, 7, number));
  if (words >> flag) {
    if (flag != "blink") {
      Fail(number, "unknown ink flag '" + flag + "'");
    }
    ink.pen.blink = true;
  }
  return ink;
}

// The colour a shaded cell reads as from a distance: light shade shows
// mostly its background, the denser shades mostly their foreground.
std::uint8_t Dominant(const Ink& ink) { return ink.ch == kLight && ink.pen.bg != 0 ? ink.pen.bg : ink.pen.fg; }

struct Description {
  std::map<char, Ink> inks;
  // The colours of a drawing in half-block pixels, by key.
  std::map<char, std::uint8_t> pixels;
  std::map<char, char> mirrored;
  std::map<std::string, std::vector<Ink>> ramps;
  Ink shadow;
  int shadow_rows = 1;
  int shadow_columns = 2;
};

Description Describe(const std::vector<Section>& logo) {
  Description d;
  for (const Section* section : SectionsOf(logo, "inks")) {
    for (const Line& line : section->lines) {
      if (line.key.size() != 1) {
        Fail(line.number, "an ink's key is one ASCII character");
      }
      d.inks[line.key[0]] = ParseInk(line.text, line.number);
    }
  }
  for (const Section* section : SectionsOf(logo, "pixels")) {
    for (const Line& line : section->lines) {
      if (line.key.size() != 1 || d.inks.contains(line.key[0])) {
        Fail(line.number, "a pixel's key is one ASCII character that is no ink");
      }
      d.pixels[line.key[0]] = static_cast<std::uint8_t>(Colour(line.text, 15, line.number));
    }
  }
  for (const Section* section : SectionsOf(logo, "mirror")) {
    for (const Line& line : section->lines) {
      if (line.key.size() != 1 || line.text.size() != 1) {
        Fail(line.number, "a mirror pair is two keys");
      }
      d.mirrored[line.key[0]] = line.text[0];
      d.mirrored[line.text[0]] = line.key[0];
    }
  }
  for (const Section* section : SectionsOf(logo, "ramp")) {
    auto& steps = d.ramps[section->name];
    for (const Line& line : section->lines) {
      steps.push_back(ParseInk(line.text, line.number));
    }
  }
  const Section& shadow = OnlySection(logo, "shadow");
  d.shadow = ParseInk(shadow.Value("ink"), shadow.number);
  std::istringstream offset(shadow.Value("offset"));
  if (!(offset >> d.shadow_rows >> d.shadow_columns)) {
    Fail(shadow.number, "offset is: rows columns");
  }
  return d;
}

std::string MirrorRow(const std::string& half, const Description& d) {
  std::string row = half;
  for (auto it = half.rbegin(); it != half.rend(); ++it) {
    const auto pair = d.mirrored.find(*it);
    row += pair == d.mirrored.end() ? *it : pair->second;
  }
  return row;
}

// A ramp shades the body of block letters from its first step at the top
// row to its last step at the bottom row; half and side blocks take the
// step's dominant colour so the letter outlines stay crisp.
Ink RampInk(char key, const std::vector<Ink>& ramp, int row, int column, int rows) {
  const double position = rows > 1 ? row * (ramp.size() - 1.0) / (rows - 1) : 0.0;
  const auto step = std::min(ramp.size() - 1, static_cast<std::size_t>(position + DitherThreshold(row, column)));
  const Ink& shade = ramp[step];
  const Pen solid{Dominant(shade), 0, false};
  switch (key) {
    case '#': return shade;
    case '^': return Ink{kUpper, solid};
    case 'v': return Ink{kLower, solid};
    case '[': return Ink{kLeft, solid};
    case ']': return Ink{kRight, solid};
    default: return Ink{};
  }
}

struct Block {
  int top = 0;
  int left = 0;
  std::vector<std::string> mask;
  const std::vector<Ink>* ramp = nullptr;
  bool shadow = false;
  // A halo around the block: ramp steps from its rim to its middle.
  const std::vector<Ink>* glow = nullptr;
  double glow_columns = 0;
  double glow_rows = 0;
  int number = 0;
};

const std::vector<Ink>& NamedRamp(const Description& d, const std::string& name, int number) {
  const auto ramp = d.ramps.find(name);
  if (ramp == d.ramps.end() || ramp->second.empty()) {
    Fail(number, "no ramp named '" + name + "'");
  }
  return ramp->second;
}

bool SameInk(const Ink& a, const Ink& b) { return a.ch == b.ch && a.pen == b.pen; }

// The key of an ink, made up for a cell that a pixel drawing needs; such
// keys lie above ASCII, where no source key can be.
char KeyFor(const Ink& ink, Description& d) {
  int free = 0x80;
  for (const auto& [key, known] : d.inks) {
    if (SameInk(known, ink)) {
      return key;
    }
    if (static_cast<unsigned char>(key) >= free) {
      free = static_cast<unsigned char>(key) + 1;
    }
  }
  if (free > 0xFF) {
    throw std::runtime_error("too many different cells in the pixel drawings");
  }
  const char key = static_cast<char>(free);
  d.inks[key] = ink;
  return key;
}

// One cell of a pixel drawing: the upper and the lower pixel. A blank is
// no pixel; an ink key (a shade, drawn by hand) fills the whole cell and
// must stand in both halves. Two colours share a cell as a half block, the
// upper one as its foreground over the lower one, or the other way round
// when only the upper one can be a background.
Ink PixelCell(char upper, char lower, const Description& d, int number, const std::string& where) {
  if (d.inks.contains(upper) || d.inks.contains(lower)) {
    if (upper != lower) {
      Fail(number, std::string("the shade '") + (d.inks.contains(upper) ? upper : lower) +
                       "' must fill both halves of its cell" + where);
    }
    return d.inks.at(upper);
  }
  auto colour = [&](char key) {
    const auto found = d.pixels.find(key);
    if (found == d.pixels.end()) {
      Fail(number, std::string("drawing uses '") + key + "', which is no pixel or ink" + where);
    }
    return found->second;
  };
  if (upper == ' ') {
    return Ink{kLower, Pen{colour(lower), 0, false}};
  }
  const std::uint8_t top = colour(upper);
  if (lower == ' ') {
    return Ink{kUpper, Pen{top, 0, false}};
  }
  const std::uint8_t bottom = colour(lower);
  if (top == bottom) {
    return Ink{kFull, Pen{top, 0, false}};
  }
  if (bottom < 8) {
    return Ink{kUpper, Pen{top, bottom, false}};
  }
  if (top < 8) {
    return Ink{kLower, Pen{bottom, top, false}};
  }
  Fail(number, "two bright colours cannot share a cell" + where);
}

// A drawing in pixels of half a cell's height: every two mask rows make
// one row of cells, written with the keys of the inks they need.
std::vector<std::string> CellsOfPixels(const std::vector<std::string>& pixels, Description& d, int number) {
  if (pixels.size() % 2 != 0) {
    Fail(number, "a pixel drawing has an even number of rows");
  }
  std::vector<std::string> cells;
  for (std::size_t r = 0; r < pixels.size(); r += 2) {
    const std::string& upper = pixels[r];
    const std::string& lower = pixels[r + 1];
    std::string row(std::max(upper.size(), lower.size()), ' ');
    for (std::size_t c = 0; c < row.size(); ++c) {
      const char top = c < upper.size() ? upper[c] : ' ';
      const char bottom = c < lower.size() ? lower[c] : ' ';
      if (top != ' ' || bottom != ' ') {
        const std::string where = " (mask rows " + std::to_string(r + 1) + " and " + std::to_string(r + 2) +
                                  ", column " + std::to_string(c + 1) + ")";
        row[c] = KeyFor(PixelCell(top, bottom, d, number, where), d);
      }
    }
    cells.push_back(row);
  }
  return cells;
}

Block ReadBlock(const Section& section, Description& d) {
  Block block;
  block.number = section.number;
  std::istringstream at(section.Value("at"));
  if (!(at >> block.top >> block.left)) {
    Fail(section.number, "at is: row column");
  }
  if (section.Has("ramp")) {
    block.ramp = &NamedRamp(d, section.Value("ramp"), section.number);
  }
  if (section.Has("glow")) {
    std::istringstream glow(section.Value("glow"));
    std::string name;
    if (!(glow >> name >> block.glow_columns >> block.glow_rows) || block.glow_columns <= 0 || block.glow_rows <= 0) {
      Fail(section.number, "glow is: ramp columns rows");
    }
    block.glow = &NamedRamp(d, name, section.number);
  }
  block.shadow = section.Has("shadow");
  block.mask = section.PlainLines();
  if (section.Has("mirror")) {
    // Both halves must be equally wide or the right half would shift.
    std::size_t width = 0;
    for (const std::string& row : block.mask) {
      width = std::max(width, row.size());
    }
    for (std::string& row : block.mask) {
      row.resize(width, ' ');
      row = MirrorRow(row, d);
    }
  }
  if (section.Has("pixels")) {
    block.mask = CellsOfPixels(block.mask, d, section.number);
  }
  return block;
}

Ink InkFor(char key, const Block& block, int row, int column, const Description& d) {
  if (block.ramp != nullptr) {
    const Ink shaded = RampInk(key, *block.ramp, row, column, static_cast<int>(block.mask.size()));
    if (shaded.ch != ' ') {
      return shaded;
    }
  }
  const auto ink = d.inks.find(key);
  if (ink == d.inks.end()) {
    Fail(block.number, std::string("mask uses '") + key + "', which is no ink");
  }
  return ink->second;
}

bool Painted(const Block& block, int row, int column) {
  return row >= 0 && row < static_cast<int>(block.mask.size()) && column >= 0 &&
         column < static_cast<int>(block.mask[row].size()) && block.mask[row][column] != ' ';
}

int BlockWidth(const Block& block) {
  std::size_t width = 0;
  for (const std::string& row : block.mask) {
    width = std::max(width, row.size());
  }
  return static_cast<int>(width);
}

double MiddleRow(const Block& block) { return block.top + (static_cast<int>(block.mask.size()) - 1) / 2.0; }

// The halo is an ellipse around the middle of the block, densest in the
// middle and dithered out to nothing at its rim. It never climbs above the
// logo's top row, where other things may already stand, and the block
// itself is drawn over it.
void DrawGlow(Screen& screen, int top, const Block& block) {
  const auto& steps = *block.glow;
  const double centre_row = MiddleRow(block);
  const double centre_column = block.left + (BlockWidth(block) - 1) / 2.0;
  for (int r = std::max(0, static_cast<int>(centre_row - block.glow_rows));
       r <= static_cast<int>(centre_row + block.glow_rows); ++r) {
    for (int c = 0; c < kDrawWidth; ++c) {
      const double dr = (r - centre_row) / block.glow_rows;
      const double dc = (c - centre_column) / block.glow_columns;
      const double strength = (1.0 - std::sqrt(dr * dr + dc * dc)) * steps.size();
      const int step = static_cast<int>(std::floor(strength + DitherThreshold(top + r, c))) - 1;
      if (step < 0) {
        continue;
      }
      const Ink& ink = steps[std::min(steps.size() - 1, static_cast<std::size_t>(step))];
      Cell& cell = RowAt(screen, top + r).base[c];
      if (cell.Blank()) {
        cell = Cell{ink.ch, ink.pen};
      }
    }
  }
}

void DrawBlock(Screen& screen, int top, const Block& block, const Description& d) {
  if (block.glow != nullptr) {
    DrawGlow(screen, top, block);
  }
  for (int r = 0; r < static_cast<int>(block.mask.size()); ++r) {
    for (int c = 0; c < static_cast<int>(block.mask[r].size()); ++c) {
      if (Painted(block, r, c)) {
        const Ink ink = InkFor(block.mask[r][c], block, r, c, d);
        Put(screen, top + block.top + r, block.left + c, Cell{ink.ch, ink.pen});
      }
    }
  }
  if (!block.shadow) {
    return;
  }
  // The shadow falls where the block is not, down and to the right.
  for (int r = 0; r < static_cast<int>(block.mask.size()); ++r) {
    for (int c = 0; c < static_cast<int>(block.mask[r].size()); ++c) {
      const int sr = r + d.shadow_rows;
      const int sc = c + d.shadow_columns;
      const int column = block.left + sc;
      if (!Painted(block, r, c) || Painted(block, sr, sc) || column >= kDrawWidth) {
        continue;
      }
      Cell& cell = RowAt(screen, top + block.top + sr).base[column];
      if (cell.Blank()) {
        cell = Cell{d.shadow.ch, d.shadow.pen};
      }
    }
  }
}

}  // namespace

double DitherThreshold(int row, int column) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (kBayer[row & 3][column & 3] + 0.5) / 16.0;
}

int DrawLogo(Screen& screen, int top, const std::vector<Section>& logo, std::string_view file) {
  try {
    Description d = Describe(logo);
    int bottom = 0;
    for (const Section* section : SectionsOf(logo, "block")) {
      const Block block = ReadBlock(*section, d);
      DrawBlock(screen, top, block, d);
      bottom = std::max(bottom, block.top + static_cast<int>(block.mask.size()) + (block.shadow ? d.shadow_rows : 0));
      if (block.glow != nullptr) {
        bottom = std::max(bottom, static_cast<int>(MiddleRow(block) + block.glow_rows) + 1);
      }
    }
    return bottom;
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string(file) + ", " + error.what());
  }
}

Font LoadFont(const std::vector<Section>& sections) {
  Font font;
  for (const Section* section : SectionsOf(sections, "glyph")) {
    const std::string name = ToCp866(section->name);
    if (name.size() != 1) {
      throw std::runtime_error("font.txt, line " + std::to_string(section->number) +
                               ": a glyph is named by one character");
    }
    std::vector<std::string> rows;
    std::size_t width = 0;
    for (const std::string& row : section->PlainLines()) {
      rows.push_back(ToCp866(row));
      width = std::max(width, rows.back().size());
    }
    for (std::string& row : rows) {
      row.resize(width, ' ');
    }
    if (font.height == 0) {
      font.height = static_cast<int>(rows.size());
    }
    if (static_cast<int>(rows.size()) != font.height) {
      throw std::runtime_error("font.txt, line " + std::to_string(section->number) +
                               ": all glyphs must be equally tall");
    }
    font.glyphs[name[0]] = rows;
  }
  return font;
}

namespace {

const std::vector<std::string>& Glyph(const Font& font, char letter) {
  const auto found = font.glyphs.find(letter);
  if (found == font.glyphs.end()) {
    throw std::runtime_error(std::string("font has no glyph '") + letter + "'");
  }
  return found->second;
}

// Letters stand one column apart; a space is as wide as a narrow letter.
constexpr int kLetterGap = 1;
constexpr int kSpaceWidth = 3;

int LetterWidth(const Font& font, char letter) {
  return letter == ' ' ? kSpaceWidth : static_cast<int>(Glyph(font, letter).front().size());
}

}  // namespace

int TextWidth(const Font& font, std::string_view text) {
  int width = 0;
  for (const char letter : text) {
    width += LetterWidth(font, letter) + kLetterGap;
  }
  return text.empty() ? 0 : width - kLetterGap;
}

void DrawHeading(Screen& screen, int top, int column, const Font& font, std::string_view text,
                 const std::vector<Pen>& row_pens) {
  if (static_cast<int>(row_pens.size()) != font.height) {
    throw std::logic_error("a heading needs one pen per glyph row");
  }
  for (const char letter : text) {
    if (letter != ' ') {
      const auto& rows = Glyph(font, letter);
      for (int r = 0; r < font.height; ++r) {
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
          const auto ch = static_cast<std::uint8_t>(rows[r][c]);
          if (ch != ' ') {
            Put(screen, top + r, column + c, Cell{ch, row_pens[r]});
          }
        }
      }
    }
    column += LetterWidth(font, letter) + kLetterGap;
  }
}

}  // namespace ansi
