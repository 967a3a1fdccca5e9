#include "pages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cp866.h"
#include "logo.h"

namespace ansi {
namespace {

// " text ": built by appending, since GCC 12 at -O3 warns falsely
// (-Wrestrict) about a literal joined to a temporary string.
std::string BetweenBlanks(std::string_view text) {
  std::string padded;
  padded.reserve(text.size() + 2);
  padded += ' ';
  padded += text;
  padded += ' ';
  return padded;
}

constexpr std::uint8_t kBright = 8;
constexpr std::uint8_t kGrey = 7;
constexpr std::uint8_t kDarkGrey = 8;
constexpr std::uint8_t kWhite = 15;
constexpr std::uint8_t kYellow = 11;
constexpr std::uint8_t kBrown = 3;

constexpr char kRule = '\xC4';                         // ─
constexpr char kDot = '\xFA';                          // ·
constexpr char kBullet = '\xFE';                       // ■
constexpr std::string_view kFadeIn = "\xB0\xB1\xB2";   // ░▒▓
constexpr std::string_view kFadeOut = "\xB2\xB1\xB0";  // ▓▒░

// The heading gradients: one pen per row of the heading font.
const std::vector<Pen> kGoldHeading = {{kWhite, 0, false}, {kYellow, 0, false}, {kBrown, 0, false}};
const std::vector<Pen> kSteelHeading = {{kWhite, 0, false}, {14, 0, false}, {6, 0, false}};

// Member cards take their accent colours in turn from this list.
constexpr std::array<std::uint8_t, 6> kAccents = {4, 1, 3, 6, 5, 2};

Pen Fg(std::uint8_t colour) { return Pen{colour, 0, false}; }

Cell MakeCell(char ch, Pen pen) { return Cell{static_cast<std::uint8_t>(ch), pen}; }

int Centred(std::string_view cp866) { return (kDrawWidth - static_cast<int>(cp866.size())) / 2; }

std::vector<std::string> Wrap(std::string_view cp866, std::size_t width) {
  std::vector<std::string> lines(1);
  std::size_t at = 0;
  while (at < cp866.size()) {
    std::size_t end = cp866.find(' ', at);
    if (end == std::string_view::npos) {
      end = cp866.size();
    }
    const std::string_view word = cp866.substr(at, end - at);
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) {
      lines.emplace_back();
    }
    if (!lines.back().empty()) {
      lines.back() += ' ';
    }
    lines.back() += word;
    at = end + 1;
  }
  return lines;
}

// A heading in the block font, centred, with rules running out to both
// sides on its middle row. Returns the first row below it and a gap.
int Heading(Screen& screen, int top, const Font& font, std::string_view text, const std::vector<Pen>& pens) {
  const int width = TextWidth(font, text);
  const int left = (kDrawWidth - width) / 2;
  DrawHeading(screen, top, left, font, text, pens);
  const int middle = top + font.height / 2;
  const Pen rule = Fg(kDarkGrey);
  WriteText(screen, middle, 2, std::string(std::max(0, left - 5), kRule), rule);
  WriteText(screen, middle, left + width + 3, std::string(std::max(0, kDrawWidth - 2 - (left + width + 3)), kRule),
            rule);
  Put(screen, middle, 1, MakeCell(kBullet, pens.back()));
  Put(screen, middle, kDrawWidth - 2, MakeCell(kBullet, pens.back()));
  return top + font.height + 1;
}

int Paragraph(Screen& screen, int row, int column, const std::vector<std::string>& lines, Pen pen) {
  for (const std::string& line : lines) {
    WriteText(screen, row++, column, ToCp866(line), pen);
  }
  return row;
}

// Dots and middots separate the items of a line; they are drawn dimmer
// than the words around them.
void DottedLine(Screen& screen, int row, std::string_view cp866, Pen words, Pen dots) {
  int column = Centred(cp866);
  for (const char ch : cp866) {
    Put(screen, row, column++, MakeCell(ch, ch == kDot ? dots : words));
  }
}

// The " / "-separated fields of a keyed source line, checked for the key
// and for how many there are.
std::vector<std::string> FieldsOf(const Line& line, std::string_view file, std::string_view key, std::size_t count) {
  auto fields = SplitFields(line.text);
  if (line.key != key || fields.size() != count) {
    throw std::runtime_error(std::string(file) + ", line " + std::to_string(line.number) + ": expected '" +
                             std::string(key) + "' and " + std::to_string(count) + " fields separated by ' / '");
  }
  return fields;
}

int Releases(Screen& screen, int row, const Section& section) {
  constexpr int kName = 6;
  constexpr int kKind = 40;
  constexpr int kYear = 68;
  for (const Line& line : section.lines) {
    const auto fields = FieldsOf(line, "members.txt", "release", 3);
    const int end = WriteText(screen, row, kName, ToCp866(fields[0]), Fg(kWhite));
    std::string leader;
    for (int column = end + 1; column < kKind - 1; ++column) {
      leader += (column % 2 == 0) ? kDot : ' ';
    }
    WriteText(screen, row, end + 1, leader, Fg(kDarkGrey));
    WriteText(screen, row, kKind, ToCp866(fields[1]), Fg(kGrey));
    WriteText(screen, row, kYear, ToCp866(fields[2]), Fg(kYellow));
    ++row;
  }
  return row;
}

// Cards start right of the member's avatar.
constexpr int kCardText = 12;
constexpr int kAvatarWidth = 10;
constexpr int kAvatarRows = 6;
constexpr std::size_t kCardWidth = kDrawWidth - kCardText - 2;
// The card body is a panel of shade in the accent colour with the text
// typed over it, inset from the panel's left edge.
constexpr int kPanelLeft = kCardText;
constexpr int kPanelInset = 2;
constexpr std::size_t kPanelTextWidth = kDrawWidth - kPanelLeft - kPanelInset - 4;

// The name plate of a member card: a bar in the accent colour fading in
// and out, the handle typed over it letter-spaced, and the role typed
// over the rule that runs to the right edge.
void CardHeader(Screen& screen, int row, const Section& member, std::uint8_t accent) {
  std::string spaced;
  for (const char letter : ToCp866(member.Value("handle"))) {
    spaced += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    spaced += ' ';
  }
  const int plate = static_cast<int>(spaced.size()) + 3;
  int column = WriteText(screen, row, kCardText, kFadeIn, Fg(accent));
  WriteText(screen, row, column, std::string(plate, ' '), Pen{kWhite, accent, false});
  OverlayText(screen, row, column + 2, spaced, Pen{kWhite, accent, false});
  column = WriteText(screen, row, column + plate, kFadeOut, Fg(accent));
  WriteText(screen, row, column, std::string(kDrawWidth - column, kRule), Fg(kDarkGrey));
  const std::string role = BetweenBlanks(ToCp866(member.Value("role")));
  OverlayText(screen, row, kDrawWidth - 3 - static_cast<int>(role.size()), role, Fg(accent + kBright));
}

void CardFacts(Screen& screen, int row, int column, const Section& member) {
  column = WriteText(screen, row, column, ToCp866(member.Value("from")), Fg(kGrey));
  column = WriteText(screen, row, column, std::string("  ") + kDot + "  since ", Fg(kDarkGrey));
  column = WriteText(screen, row, column, ToCp866(member.Value("since")), Fg(kGrey));
  column = WriteText(screen, row, column, std::string("  ") + kDot + "  ", Fg(kDarkGrey));
  WriteText(screen, row, column, ToCp866(member.Value("kit")), Fg(kGrey));
}

// Types the non-blank runs of a one-off drawing over the screen, so that
// what lies under the drawing's gaps stays visible.
void OverlayDrawing(Screen& screen, int top, const Screen& drawing) {
  for (int r = 0; r < static_cast<int>(drawing.rows.size()); ++r) {
    const Row& drawn = drawing.rows[r];
    for (int c = 0; c < kDrawWidth;) {
      if (drawn.base[c].ch == ' ') {
        ++c;
        continue;
      }
      const int start = c;
      std::string run;
      while (c < kDrawWidth && drawn.base[c].ch != ' ') {
        run += static_cast<char>(drawn.base[c++].ch);
      }
      OverlayText(screen, top + r, start, run, drawn.base[start].pen);
    }
  }
}

// Lays a texture under a finished row: the text already written between
// `first` and the right edge is lifted into one overlay span (its spaces
// included, so the words keep a black ground) and the row itself is
// filled with the texture, which the viewer then sees around the text.
void LayTexture(Screen& screen, int row, int first, Cell texture) {
  Row& target = RowAt(screen, row);
  int begin = first;
  int end = kDrawWidth;
  while (begin < end && target.base[begin].Blank()) {
    ++begin;
  }
  while (end > begin && target.base[end - 1].Blank()) {
    --end;
  }
  if (begin < end) {
    target.overlay.push_back(Span{begin, {target.base.begin() + begin, target.base.begin() + end}});
  }
  std::fill(target.base.begin() + first, target.base.end(), texture);
}

// A panel of rows [first, end) from the third column to the right edge.
void LayPanel(Screen& screen, int first, int end, Cell texture) {
  for (int r = first; r < end; ++r) {
    LayTexture(screen, r, 2, texture);
  }
}

// A square in the accent colour, lit from the upper left, with a shadow
// on its right and the member's initial typed over it in the heading font.
void Avatar(Screen& screen, int top, const Font& font, char initial, std::uint8_t accent) {
  const int shaded_rows = kAvatarRows - 2;
  const Pen lit{static_cast<std::uint8_t>(accent + kBright), accent, false};
  WriteText(screen, top, 0, std::string(kAvatarWidth, '\xDC'), Fg(accent));
  for (int r = 0; r < shaded_rows; ++r) {
    for (int c = 0; c < kAvatarWidth; ++c) {
      const int light = c + 2 * r;
      Put(screen, top + 1 + r, c, MakeCell(light < 4 ? '\xB1' : light < 9 ? '\xB0' : ' ', lit));
    }
    Put(screen, top + 1 + r, kAvatarWidth, MakeCell('\xB0', Fg(kDarkGrey)));
  }
  WriteText(screen, top + 1 + shaded_rows, 0, std::string(kAvatarWidth, '\xDF'), Fg(accent));
  Put(screen, top + 1 + shaded_rows, kAvatarWidth, MakeCell('\xB0', Fg(kDarkGrey)));

  const std::string letter(1, initial);
  Screen glyph;
  DrawHeading(glyph, 0, (kAvatarWidth - TextWidth(font, letter)) / 2, font, letter,
              std::vector<Pen>(font.height, Pen{kWhite, accent, false}));
  OverlayDrawing(screen, top + 1, glyph);
}

char Initial(const std::string& cp866) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(cp866.at(0))));
}

int MemberCard(Screen& screen, int row, const Section& member, const Font& font, std::uint8_t accent) {
  Avatar(screen, row, font, Initial(ToCp866(member.Value("handle"))), accent);
  CardHeader(screen, row, member, accent);
  const int text_column = kPanelLeft + kPanelInset;
  CardFacts(screen, row + 1, text_column, member);
  std::string text;
  for (const std::string& line : member.PlainLines()) {
    if (!text.empty()) text += ' ';
    text += ToCp866(line);
  }
  int line_row = row + 2;
  for (const std::string& line : Wrap(text, kPanelTextWidth)) {
    WriteText(screen, line_row++, text_column, line, Fg(kGrey));
  }
  WriteText(screen, line_row++, text_column, ToCp866(member.Value("quote")), Fg(accent + kBright));
  for (int r = row + 1; r < line_row; ++r) {
    LayTexture(screen, r, kPanelLeft, MakeCell('\xB0', Fg(accent)));
  }
  return std::max(line_row, row + kAvatarRows) + 1;
}

// The story so far: each year on a badge, what happened beside it.
int History(Screen& screen, int row, const Section& section) {
  for (const Line& line : section.lines) {
    const auto fields = FieldsOf(line, "members.txt", "year", 2);
    WriteText(screen, row, 4, BetweenBlanks(ToCp866(fields[0])), Pen{kWhite, kBrown, false});
    Put(screen, row, 10, MakeCell(kFadeOut[0], Fg(kBrown)));
    for (const std::string& text : Wrap(ToCp866(fields[1]), kCardWidth)) {
      WriteText(screen, row++, kCardText, text, Fg(kGrey));
    }
  }
  return row;
}

std::vector<std::string> Plain(const std::vector<Section>& sections, std::string_view kind) {
  return OnlySection(sections, kind).PlainLines();
}

}  // namespace

Sources LoadSources(const std::filesystem::path& directory) {
  return Sources{ReadSections(directory / "logo.txt"), ReadSections(directory / "lamp.txt"),
                 ReadSections(directory / "font.txt"), ReadSections(directory / "members.txt"),
                 ReadSections(directory / "join.txt"), ReadSections(directory / "window.txt")};
}

Screen MembersScreen(const Sources& sources, int rows) {
  Screen screen;
  const Font font = LoadFont(sources.font);
  const int logo_rows = DrawLogo(screen, 0, sources.logo, "logo.txt");
  int row = logo_rows + 1;
  DottedLine(screen, row, ToCp866(Plain(sources.members, "tagline").at(0)), Fg(kGrey), Fg(kBrown));
  row += 3;

  // The group's story and releases stand on brown panels, like the cards.
  const Cell brown_shade = MakeCell('\xB0', Fg(kBrown));
  row = Heading(screen, row, font, "THE GROUP", kGoldHeading);
  int panel = row;
  row = Paragraph(screen, row, 6, Plain(sources.members, "about"), Fg(kGrey));
  LayPanel(screen, panel, row, brown_shade);
  panel = row + 1;
  row = History(screen, panel, OnlySection(sources.members, "history"));
  LayPanel(screen, panel, row, brown_shade);

  row = Heading(screen, row + 1, font, "RELEASES", kGoldHeading);
  panel = row;
  row = Releases(screen, row, OnlySection(sources.members, "releases"));
  LayPanel(screen, panel, row, brown_shade);
  ++row;

  row = Heading(screen, row, font, "MEMBERS", kGoldHeading);
  std::size_t accent = 0;
  for (const Section* member : SectionsOf(sources.members, "member")) {
    row = MemberCard(screen, row, *member, font, kAccents[accent++ % kAccents.size()]);
  }

  row = Heading(screen, row, font, "GREETINGS", kGoldHeading);
  for (const std::string& line : Plain(sources.members, "greetings")) {
    DottedLine(screen, row++, ToCp866(line), Fg(kGrey), Fg(kBrown));
  }

  // The lamp, with the dust drawn over it, and the signature sit on the
  // last rows; what is left between them and the list stays dark.
  Screen lamp;
  const int lamp_rows = DrawLogo(lamp, 0, sources.lamp, "lamp.txt");
  const int lamp_top = rows - lamp_rows - 1;
  if (lamp_top < row + 1) {
    throw std::runtime_error("the member list is " + std::to_string(row + 1 - lamp_top) + " rows too tall");
  }
  DrawLogo(screen, lamp_top, sources.lamp, "lamp.txt");
  const std::string signature = ToCp866(Plain(sources.members, "signature").at(0));
  DottedLine(screen, rows - 1, signature, Fg(kDarkGrey), Fg(kBrown));
  return screen;
}

namespace {

int Wanted(Screen& screen, int row, const Section& section) {
  for (const Line& line : section.lines) {
    const auto fields = FieldsOf(line, "join.txt", "wanted", 2);
    Put(screen, row, 4, MakeCell(kBullet, Pen{kYellow, 0, true}));
    WriteText(screen, row++, 6, ToCp866(fields[0]), Fg(kWhite));
    for (const std::string& text : Wrap(ToCp866(fields[1]), 66)) {
      WriteText(screen, row++, 8, text, Fg(kGrey));
    }
  }
  return row;
}

int Steps(Screen& screen, int row, const Section& section) {
  int number = 0;
  for (const Line& line : section.lines) {
    const std::string label = BetweenBlanks(std::to_string(++number));
    WriteText(screen, row, 4, label, Pen{kWhite, 4, false});
    for (const std::string& text : Wrap(ToCp866(FieldsOf(line, "join.txt", "step", 1)[0]), 66)) {
      WriteText(screen, row++, 9, text, Fg(kGrey));
    }
  }
  return row;
}

// The addresses in a box: labels right-aligned against a divider.
int Contacts(Screen& screen, int row, const Section& section) {
  constexpr int kLeft = 4;
  constexpr int kRight = kDrawWidth - 5;
  constexpr int kDivider = 17;
  const Pen frame = Fg(4);
  auto border = [&](char left, char middle, char right) {
    std::string line(kRight - kLeft + 1, '\xC4');
    line.front() = left;
    line[kDivider - kLeft] = middle;
    line.back() = right;
    WriteText(screen, row++, kLeft, line, frame);
  };
  border('\xDA', '\xC2', '\xBF');  // ┌ ┬ ┐
  for (const Line& line : section.lines) {
    const auto fields = FieldsOf(line, "join.txt", "contact", 2);
    const std::string label = ToCp866(fields[0]);
    const std::string address = ToCp866(fields[1]);
    if (kDivider + 2 + static_cast<int>(address.size()) >= kRight ||
        static_cast<int>(label.size()) > kDivider - kLeft - 2) {
      throw std::runtime_error("join.txt, line " + std::to_string(line.number) + ": a contact does not fit its box");
    }
    Put(screen, row, kLeft, MakeCell('\xB3', frame));
    WriteText(screen, row, kDivider - 1 - static_cast<int>(label.size()), label, Fg(14));
    Put(screen, row, kDivider, MakeCell('\xB3', frame));
    WriteText(screen, row, kDivider + 2, address, Fg(kWhite));
    Put(screen, row++, kRight, MakeCell('\xB3', frame));
  }
  border('\xC0', '\xC1', '\xD9');  // └ ┴ ┘
  return row;
}

}  // namespace

Screen JoinScreen(const Sources& sources) {
  Screen screen;
  const Font font = LoadFont(sources.font);
  int row = DrawLogo(screen, 0, sources.window, "window.txt");
  row = Heading(screen, row + 1, font, "JOIN US", kSteelHeading) + 1;
  row = Paragraph(screen, row, 4, Plain(sources.join, "intro"), Fg(kGrey)) + 1;
  row = Heading(screen, row, font, "WANTED", kSteelHeading);
  row = Wanted(screen, row, OnlySection(sources.join, "wanted")) + 1;
  row = Heading(screen, row, font, "HOW", kSteelHeading);
  row = Steps(screen, row, OnlySection(sources.join, "steps")) + 1;
  row = Heading(screen, row, font, "CONTACT", kSteelHeading);
  row = Contacts(screen, row, OnlySection(sources.join, "contact")) + 1;
  for (const std::string& line : Plain(sources.join, "outro")) {
    const std::string text = ToCp866(line);
    WriteText(screen, row++, Centred(text), text, Fg(kYellow));
  }
  return screen;
}

}  // namespace ansi
