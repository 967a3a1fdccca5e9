#include "pages.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "cp866.hpp"
#include "logo.hpp"

namespace zelto::ansi {
namespace {

constexpr std::uint8_t kBright = 8;
constexpr std::uint8_t kGrey = 7;
constexpr std::uint8_t kDarkGrey = 8;
constexpr std::uint8_t kWhite = 15;
constexpr std::uint8_t kYellow = 11;
constexpr std::uint8_t kBrown = 3;

constexpr char kRule = '\xC4';    // ─
constexpr char kDot = '\xFA';     // ·
constexpr char kBullet = '\xFE';  // ■
constexpr char kBar = '\xDD';     // ▌
constexpr std::string_view kFadeIn = "\xB0\xB1\xB2";   // ░▒▓
constexpr std::string_view kFadeOut = "\xB2\xB1\xB0";  // ▓▒░

// The heading gradients: one pen per row of the heading font.
const std::vector<Pen> kGoldHeading = {{kWhite, 0, false}, {kYellow, 0, false}, {kBrown, 0, false}};
const std::vector<Pen> kSteelHeading = {{kWhite, 0, false}, {14, 0, false}, {6, 0, false}};

// Member cards take their accent colours in turn from this list.
constexpr std::array<std::uint8_t, 6> kAccents = {4, 1, 3, 6, 5, 2};

Pen fg(std::uint8_t colour) { return Pen{colour, 0, false}; }

Cell cell(char ch, Pen pen) { return Cell{static_cast<std::uint8_t>(ch), pen}; }

int centred(std::string_view cp866) { return (kDrawWidth - static_cast<int>(cp866.size())) / 2; }

std::vector<std::string> wrap(std::string_view cp866, std::size_t width) {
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
int heading(Screen& screen, int top, const Font& font, std::string_view text,
            const std::vector<Pen>& pens) {
  const int width = text_width(font, text);
  const int left = (kDrawWidth - width) / 2;
  draw_heading(screen, top, left, font, text, pens);
  const int middle = top + font.height / 2;
  const Pen rule = fg(kDarkGrey);
  write_text(screen, middle, 2, std::string(left - 5, kRule), rule);
  write_text(screen, middle, left + width + 3, std::string(kDrawWidth - 2 - (left + width + 3), kRule), rule);
  put(screen, middle, 1, cell(kBullet, pens.back()));
  put(screen, middle, kDrawWidth - 2, cell(kBullet, pens.back()));
  return top + font.height + 1;
}

int paragraph(Screen& screen, int row, int column, const std::vector<std::string>& lines, Pen pen) {
  for (const std::string& line : lines) {
    write_text(screen, row++, column, to_cp866(line), pen);
  }
  return row;
}

// Dots and middots separate the items of a line; they are drawn dimmer
// than the words around them.
void dotted_line(Screen& screen, int row, std::string_view cp866, Pen words, Pen dots) {
  int column = centred(cp866);
  for (const char ch : cp866) {
    put(screen, row, column++, cell(ch, ch == kDot ? dots : words));
  }
}

int releases(Screen& screen, int row, const Section& section) {
  constexpr int kName = 6;
  constexpr int kKind = 40;
  constexpr int kYear = 68;
  for (const Line& line : section.lines) {
    if (line.key != "release") {
      continue;
    }
    const auto fields = split_fields(line.text);
    if (fields.size() != 3) {
      throw std::runtime_error("members.txt, line " + std::to_string(line.number) +
                               ": a release is: name / kind / year");
    }
    const int end = write_text(screen, row, kName, to_cp866(fields[0]), fg(kWhite));
    std::string leader;
    for (int column = end + 1; column < kKind - 1; ++column) {
      leader += (column % 2 == 0) ? kDot : ' ';
    }
    write_text(screen, row, end + 1, leader, fg(kDarkGrey));
    write_text(screen, row, kKind, to_cp866(fields[1]), fg(kGrey));
    write_text(screen, row, kYear, to_cp866(fields[2]), fg(kYellow));
    ++row;
  }
  return row;
}

// Cards start right of the member's avatar.
constexpr int kCardText = 12;
constexpr int kAvatarWidth = 10;
constexpr int kAvatarRows = 6;
constexpr std::size_t kCardWidth = kDrawWidth - kCardText - 2;

// The name plate of a member card: a bar in the accent colour fading in
// and out, the handle typed over it letter-spaced, and the role typed
// over the rule that runs to the right edge.
void card_header(Screen& screen, int row, const Section& member, std::uint8_t accent) {
  std::string spaced;
  for (const char letter : to_cp866(member.value("handle"))) {
    spaced += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    spaced += ' ';
  }
  const int plate = static_cast<int>(spaced.size()) + 3;
  int column = write_text(screen, row, kCardText, kFadeIn, fg(accent));
  write_text(screen, row, column, std::string(plate, ' '), Pen{kWhite, accent, false});
  overlay_text(screen, row, column + 2, spaced, Pen{kWhite, accent, false});
  column = write_text(screen, row, column + plate, kFadeOut, fg(accent));
  write_text(screen, row, column, std::string(kDrawWidth - column, kRule), fg(kDarkGrey));
  const std::string role = " " + to_cp866(member.value("role")) + " ";
  overlay_text(screen, row, kDrawWidth - 3 - static_cast<int>(role.size()), role,
               fg(accent + kBright));
}

void card_facts(Screen& screen, int row, const Section& member) {
  int column = write_text(screen, row, kCardText, "from ", fg(kDarkGrey));
  column = write_text(screen, row, column, to_cp866(member.value("from")), fg(kGrey));
  column = write_text(screen, row, column, std::string("  ") + kDot + "  since ", fg(kDarkGrey));
  column = write_text(screen, row, column, to_cp866(member.value("since")), fg(kGrey));
  column = write_text(screen, row, column, std::string("  ") + kDot + "  ", fg(kDarkGrey));
  write_text(screen, row, column, to_cp866(member.value("kit")), fg(kGrey));
}

// Types the non-blank runs of a one-off drawing over the screen, so that
// what lies under the drawing's gaps stays visible.
void overlay_drawing(Screen& screen, int top, const Screen& drawing) {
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
      overlay_text(screen, top + r, start, run, drawn.base[start].pen);
    }
  }
}

// A square in the accent colour, lit from the upper left, with a shadow
// on its right and the member's initial typed over it in the heading font.
void avatar(Screen& screen, int top, const Font& font, char initial, std::uint8_t accent) {
  const int shaded_rows = kAvatarRows - 2;
  const Pen lit{static_cast<std::uint8_t>(accent + kBright), accent, false};
  write_text(screen, top, 0, std::string(kAvatarWidth, '\xDC'), fg(accent));
  for (int r = 0; r < shaded_rows; ++r) {
    for (int c = 0; c < kAvatarWidth; ++c) {
      const int light = c + 2 * r;
      put(screen, top + 1 + r, c, cell(light < 4 ? '\xB1' : light < 9 ? '\xB0' : ' ', lit));
    }
    put(screen, top + 1 + r, kAvatarWidth, cell('\xB0', fg(kDarkGrey)));
  }
  write_text(screen, top + 1 + shaded_rows, 0, std::string(kAvatarWidth, '\xDF'), fg(accent));
  put(screen, top + 1 + shaded_rows, kAvatarWidth, cell('\xB0', fg(kDarkGrey)));

  const std::string letter(1, initial);
  Screen glyph;
  draw_heading(glyph, 0, (kAvatarWidth - text_width(font, letter)) / 2, font, letter,
               std::vector<Pen>(font.height, Pen{kWhite, accent, false}));
  overlay_drawing(screen, top + 1, glyph);
}

char initial(const std::string& cp866) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(cp866.at(0))));
}

int member_card(Screen& screen, int row, const Section& member, const Font& font, std::uint8_t accent) {
  avatar(screen, row, font, initial(to_cp866(member.value("handle"))), accent);
  card_header(screen, row, member, accent);
  card_facts(screen, row + 1, member);
  std::string text;
  for (const std::string& line : member.plain_lines()) {
    text += (text.empty() ? "" : " ") + to_cp866(line);
  }
  int line_row = row + 2;
  for (const std::string& line : wrap(text, kCardWidth)) {
    write_text(screen, line_row++, kCardText, line, fg(kGrey));
  }
  write_text(screen, line_row++, kCardText, to_cp866(member.value("quote")), fg(accent + kBright));
  return std::max(line_row, row + kAvatarRows) + 1;
}

// The story so far: each year on a badge, what happened beside it.
int history(Screen& screen, int row, const Section& section) {
  for (const Line& line : section.lines) {
    const auto fields = split_fields(line.text);
    if (line.key != "year" || fields.size() != 2) {
      throw std::runtime_error("members.txt, line " + std::to_string(line.number) +
                               ": a history line is: year YEAR / what happened");
    }
    write_text(screen, row, 4, " " + to_cp866(fields[0]) + " ", Pen{kWhite, kBrown, false});
    put(screen, row, 10, cell(kFadeOut[0], fg(kBrown)));
    for (const std::string& text : wrap(to_cp866(fields[1]), kCardWidth)) {
      write_text(screen, row++, kCardText, text, fg(kGrey));
    }
  }
  return row;
}

// Specks on the blank cells of some rows: stars around the logo, dust
// drifting down to the lamp. A fixed linear congruential sequence places
// them so that every build is the same; the count per row goes from
// `first_count` on the top row to `last_count` on the bottom one.
struct Specks {
  std::uint32_t seed;
  int first_count;
  int last_count;
};

void sprinkle(Screen& screen, int first, int rows, const Specks& specks) {
  constexpr std::array<char, 4> kShapes = {'\xFA', '\xF9', '\xF8', '.'};
  constexpr std::array<std::uint8_t, 4> kColours = {kDarkGrey, kBrown, kGrey, kDarkGrey};
  std::uint32_t state = specks.seed;
  auto next = [&state](std::uint32_t range) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  for (int r = 0; r < rows; ++r) {
    const int count =
        specks.first_count + r * (specks.last_count - specks.first_count) / std::max(1, rows - 1);
    for (int i = 0; i < count; ++i) {
      const int column = static_cast<int>(next(kDrawWidth));
      const Cell speck = cell(kShapes[next(kShapes.size())], fg(kColours[next(kColours.size())]));
      Cell& target = row_at(screen, first + r).base[column];
      if (target.blank()) {
        target = speck;
      }
    }
  }
}

std::vector<std::string> plain(const std::vector<Section>& sections, std::string_view kind) {
  return only_section(sections, kind).plain_lines();
}

}  // namespace

Sources load_sources(const std::filesystem::path& directory) {
  return Sources{read_sections(directory / "logo.txt"), read_sections(directory / "lamp.txt"),
                 read_sections(directory / "font.txt"), read_sections(directory / "members.txt"),
                 read_sections(directory / "join.txt")};
}

Screen members_screen(const Sources& sources, int rows) {
  Screen screen;
  const Font font = load_font(sources.font);
  const int logo_rows = draw_logo(screen, 0, sources.logo);
  sprinkle(screen, 0, logo_rows, Specks{1994, 5, 2});
  int row = logo_rows + 1;
  dotted_line(screen, row, to_cp866(plain(sources.members, "tagline").at(0)), fg(kGrey), fg(kBrown));
  row += 3;

  row = heading(screen, row, font, "THE GROUP", kGoldHeading);
  row = paragraph(screen, row, 4, plain(sources.members, "about"), fg(kGrey)) + 1;
  row = history(screen, row, only_section(sources.members, "history")) + 1;

  row = heading(screen, row, font, "RELEASES", kGoldHeading);
  row = releases(screen, row, only_section(sources.members, "releases")) + 1;

  row = heading(screen, row, font, "MEMBERS", kGoldHeading);
  std::size_t accent = 0;
  for (const Section* member : sections_of(sources.members, "member")) {
    row = member_card(screen, row, *member, font, kAccents[accent++ % kAccents.size()]);
  }

  row = heading(screen, row, font, "GREETINGS", kGoldHeading);
  for (const std::string& line : plain(sources.members, "greetings")) {
    dotted_line(screen, row++, to_cp866(line), fg(kGrey), fg(kBrown));
  }

  // The lamp and the signature sit on the last rows; dust fills the gap.
  Screen lamp;
  const int lamp_rows = draw_logo(lamp, 0, sources.lamp);
  const int lamp_top = rows - lamp_rows - 1;
  if (lamp_top < row + 1) {
    throw std::runtime_error("the member list is " + std::to_string(row + 1 - lamp_top) +
                             " rows too tall");
  }
  draw_logo(screen, lamp_top, sources.lamp);
  sprinkle(screen, row + 1, lamp_top - row - 1, Specks{1997, 2, 7});
  const std::string signature = to_cp866(plain(sources.members, "signature").at(0));
  dotted_line(screen, rows - 1, signature, fg(kDarkGrey), fg(kBrown));
  return screen;
}

namespace {

int wanted(Screen& screen, int row, const Section& section) {
  for (const Line& line : section.lines) {
    const auto fields = split_fields(line.text);
    if (line.key != "wanted" || fields.size() != 2) {
      throw std::runtime_error("join.txt, line " + std::to_string(line.number) +
                               ": a wanted line is: wanted what / why");
    }
    put(screen, row, 4, cell(kBullet, Pen{kYellow, 0, true}));
    write_text(screen, row++, 6, to_cp866(fields[0]), fg(kWhite));
    for (const std::string& text : wrap(to_cp866(fields[1]), 66)) {
      write_text(screen, row++, 8, text, fg(kGrey));
    }
  }
  return row;
}

int steps(Screen& screen, int row, const Section& section) {
  int number = 0;
  for (const Line& line : section.lines) {
    const std::string label = " " + std::to_string(++number) + " ";
    write_text(screen, row, 4, label, Pen{kWhite, 4, false});
    for (const std::string& text : wrap(to_cp866(line.text), 66)) {
      write_text(screen, row++, 9, text, fg(kGrey));
    }
  }
  return row;
}

// The addresses in a box: labels right-aligned against a divider.
int contacts(Screen& screen, int row, const Section& section) {
  constexpr int kLeft = 4;
  constexpr int kRight = kDrawWidth - 5;
  constexpr int kDivider = 17;
  const Pen frame = fg(4);
  auto border = [&](char left, char middle, char right) {
    std::string line(kRight - kLeft + 1, '\xC4');
    line.front() = left;
    line[kDivider - kLeft] = middle;
    line.back() = right;
    write_text(screen, row++, kLeft, line, frame);
  };
  border('\xDA', '\xC2', '\xBF');  // ┌ ┬ ┐
  for (const Line& line : section.lines) {
    const auto fields = split_fields(line.text);
    if (fields.size() != 2) {
      throw std::runtime_error("join.txt, line " + std::to_string(line.number) +
                               ": a contact line is: contact label / address");
    }
    const std::string label = to_cp866(fields[0]);
    put(screen, row, kLeft, cell('\xB3', frame));
    write_text(screen, row, kDivider - 1 - static_cast<int>(label.size()), label, fg(14));
    put(screen, row, kDivider, cell('\xB3', frame));
    write_text(screen, row, kDivider + 2, to_cp866(fields[1]), fg(kWhite));
    put(screen, row++, kRight, cell('\xB3', frame));
  }
  border('\xC0', '\xC1', '\xD9');  // └ ┴ ┘
  return row;
}

}  // namespace

Screen join_screen(const Sources& sources) {
  Screen screen;
  const Font font = load_font(sources.font);
  int row = draw_logo(screen, 0, sources.logo, "moth");
  row = heading(screen, row + 1, font, "JOIN US", kSteelHeading) + 1;
  row = paragraph(screen, row, 4, plain(sources.join, "intro"), fg(kGrey)) + 1;
  row = heading(screen, row, font, "WANTED", kSteelHeading);
  row = wanted(screen, row, only_section(sources.join, "wanted")) + 1;
  row = heading(screen, row, font, "HOW", kSteelHeading);
  row = steps(screen, row, only_section(sources.join, "steps")) + 1;
  row = heading(screen, row, font, "CONTACT", kSteelHeading);
  row = contacts(screen, row, only_section(sources.join, "contact")) + 1;
  for (const std::string& line : plain(sources.join, "outro")) {
    const std::string text = to_cp866(line);
    write_text(screen, row++, centred(text), text, fg(kYellow));
  }
  return screen;
}

}  // namespace zelto::ansi
