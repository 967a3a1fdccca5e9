// Checks the group information screens that zelto-ansi draws by replaying
// them in a small model of the reader's ANSI viewer: 80 columns, rows
// 1..204 of text memory, no scrolling, CR and LF drop the background.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 80;
constexpr int kViewerRows = 204;

struct ViewerCell {
  std::uint8_t ch = ' ';
  int fg = 7;
  int bg = 0;
};

// What the viewer does with a byte stream, and everything it would have
// had to guess about.
struct Replay {
  std::vector<std::array<ViewerCell, kColumns>> rows = std::vector<std::array<ViewerCell, kColumns>>(kViewerRows);
  int lowest_written_row = 0;  // 1-based; 0 when nothing was written
  std::vector<std::string> faults;
  int wraps = 0;  // characters written in column 80, which wrap the cursor

  std::string RowText(int row) const {
    std::string text;
    for (const ViewerCell& cell : rows.at(row - 1)) {
      text += static_cast<char>(cell.ch);
    }
    return text;
  }
};

bool KnownSgr(int value) {
  return value == 0 || value == 1 || value == 5 || (value >= 30 && value <= 37) || (value >= 40 && value <= 47);
}

std::vector<int> Parameters(const std::string& text) {
  std::vector<int> values;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ';')) {
    values.push_back(item.empty() ? 0 : std::stoi(item));
  }
  return values;
}

Replay ReplayScreen(const std::string& bytes) {
  Replay out;
  int row = 1, column = 1, saved_row = 1, saved_column = 1;
  int fg = 7, bg = 0;
  bool bold = false;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (byte == 0x1B) {
      if (at + 1 >= bytes.size() || bytes[at + 1] != '[') {
        ++at;  // the viewer drops ESC and the character after it
        continue;
      }
      std::size_t end = at + 2;
      while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) {
        ++end;
      }
      if (end >= bytes.size()) {
        out.faults.push_back("unfinished escape sequence at the end");
        break;
      }
      const std::string params = bytes.substr(at + 2, end - at - 2);
      const char final = bytes[end];
      const std::vector<int> values = Parameters(params);
      const int n = values.empty() || values[0] == 0 ? 1 : values[0];
      switch (final) {
        case 'm':
          for (const int value : values.empty() ? std::vector<int>{0} : values) {
            if (!KnownSgr(value)) {
              out.faults.push_back("unknown colour code " + std::to_string(value));
            } else if (value == 0) {
              fg = 7, bg = 0, bold = false;
            } else if (value == 1) {
              bold = true;
            } else if (value >= 40) {
              bg = value - 40;
            } else if (value >= 30) {
              fg = value - 30;
            }
          }
          break;
        case 'C': column = std::min(kColumns, column + n); break;
        case 'D': column = std::max(1, column - n); break;
        case 'A': row = std::max(1, row - n); break;
        case 'B': row += n; break;
        case 'H':
        case 'f':
          row = values.size() > 0 && values[0] > 0 ? values[0] : 1;
          column = values.size() > 1 && values[1] > 0 ? values[1] : 1;
          break;
        case 's': saved_row = row, saved_column = column; break;
        case 'u': row = saved_row, column = saved_column; break;
        case 'J':
        case 'K': break;
        default: out.faults.push_back(std::string("unknown sequence final '") + final + "'");
      }
      at = end;
      continue;
    }
    if (byte == '\r') {
      column = 1, bg = 0;
      continue;
    }
    if (byte == '\n') {
      ++row, bg = 0;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) {
      out.faults.push_back("control byte " + std::to_string(byte) + " at " + std::to_string(at));
      continue;
    }
    if (row > kViewerRows) {
      out.faults.push_back("character below row " + std::to_string(kViewerRows));
      continue;
    }
    out.rows[row - 1][column - 1] = ViewerCell{byte, fg + (bold ? 8 : 0), bg};
    out.lowest_written_row = std::max(out.lowest_written_row, row);
    if (++column > kColumns) {
      ++out.wraps;
      column = 1, ++row;
    }
  }
  return out;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

fs::path FreshDirectory(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("zelto-ansi-test-" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs the tool; what it says on stderr goes to `messages`.
int RunGenerator(const fs::path& sources, const fs::path& output, const fs::path& messages = "/dev/null") {
  const std::string command = std::string("\"") + ZELTO_ANSI_EXE + "\" \"" + sources.string() + "\" \"" +
                              output.string() + "\" 2>\"" + messages.string() + "\"";
  return std::system(command.c_str());
}

// Runs the tool on a copy of the sources with `inserted` put into `file`
// right after the first `after`; expects it to refuse them and gives back
// what it said.
std::string MessagesOfEditedSources(const std::string& name, const std::string& file, const std::string& after,
                                    const std::string& inserted) {
  const fs::path sources = FreshDirectory(name);
  fs::copy(ZELTO_ANSI_SOURCES, sources, fs::copy_options::recursive);
  std::string text = ReadFile(sources / file);
  const std::size_t at = text.find(after);
  EXPECT_NE(at, std::string::npos) << after;
  if (at == std::string::npos) return {};
  text.insert(at + after.size(), inserted);
  std::ofstream(sources / file, std::ios::binary) << text;

  const fs::path out = FreshDirectory(name + "-out");
  const fs::path messages = out / "messages.txt";
  EXPECT_NE(RunGenerator(sources, out, messages), 0);
  return ReadFile(messages);
}

class AnsiScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path out = FreshDirectory("screens");
    ASSERT_EQ(RunGenerator(ZELTO_ANSI_SOURCES, out), 0);
    members_ = ReadFile(out / "grpinfo1.ans");
    join_ = ReadFile(out / "grpinfo2.ans");
  }
  static void TearDownTestSuite() {
    fs::remove_all(fs::temp_directory_path() / ("zelto-ansi-test-" + std::to_string(::getpid())));
  }
  static std::string members_;
  static std::string join_;
};

std::string AnsiScreens::members_;
std::string AnsiScreens::join_;

TEST_F(AnsiScreens, FillTheirCatalogueSlotsExactly) {
  EXPECT_EQ(members_.size(), 32692u);
  EXPECT_EQ(join_.size(), 6342u);
}

TEST_F(AnsiScreens, HoldOnlyTextAndSequencesTheViewerKnows) {
  for (const std::string* screen : {&members_, &join_}) {
    const Replay shown = ReplayScreen(*screen);
    EXPECT_TRUE(shown.faults.empty()) << shown.faults.front();
  }
}

TEST_F(AnsiScreens, NeverWrapAtTheRightEdge) {
  EXPECT_EQ(ReplayScreen(members_).wraps, 0);
  EXPECT_EQ(ReplayScreen(join_).wraps, 0);
}

TEST_F(AnsiScreens, MembersScreenFillsTheTallScreenWithoutOverflowing) {
  const int rows = ReplayScreen(members_).lowest_written_row;
  EXPECT_GT(rows, 200);
  EXPECT_LE(rows, kViewerRows);
  EXPECT_LE(ReplayScreen(join_).lowest_written_row, kViewerRows);
}

// The handles are typed over their name plates after the plate is drawn,
// with a saved and restored cursor; a slip there garbles them.
TEST_F(AnsiScreens, ShowEveryMemberAndTheContactAddress) {
  const Replay members = ReplayScreen(members_);
  std::string all_rows;
  for (int row = 1; row <= kViewerRows; ++row) {
    all_rows += members.RowText(row) + "\n";
  }
  for (const char* plate : {"F E R R U M", "N I B B L E", "M O X I E", "P R I S M", "W O B B L E", "R A T C H E T",
                            "T S U K I", "G R U E", "B L O T T E R"}) {
    const std::size_t at = all_rows.find(plate);
    ASSERT_NE(at, std::string::npos) << plate;
    const ViewerCell& first = members.rows[at / (kColumns + 1)][at % (kColumns + 1)];
    EXPECT_EQ(first.fg, 15) << plate;
    EXPECT_NE(first.bg, 0) << plate << " should stand on its coloured plate";
  }
  const Replay join = ReplayScreen(join_);
  std::string join_rows;
  for (int row = 1; row <= kViewerRows; ++row) {
    join_rows += join.RowText(row);
  }
  EXPECT_NE(join_rows.find("join@mothengine.example"), std::string::npos);
  EXPECT_NE(join_rows.find("+7-095-555-0197"), std::string::npos);
}

// The emblems at the head of the two screens: the moth over the member
// list, the open window over how to join.
constexpr int kEmblemRows = 15;

TEST_F(AnsiScreens, OpenOnEmblemsOfTheirOwn) {
  const Replay members = ReplayScreen(members_);
  const Replay join = ReplayScreen(join_);
  int drawn = 0;
  int same = 0;
  for (int row = 0; row < kEmblemRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const ViewerCell& a = members.rows[row][column];
      const ViewerCell& b = join.rows[row][column];
      if (a.ch == ' ' && b.ch == ' ') continue;
      ++drawn;
      same += a.ch == b.ch && a.fg == b.fg && a.bg == b.bg;
    }
  }
  EXPECT_GT(drawn, 400);
  EXPECT_LT(same * 4, drawn) << same << " of " << drawn << " drawn cells are the same on both screens";
}

// Drawn, not converted: the outlines step in half blocks, and shades are
// put in a cell or two at a time instead of filling areas, where their dot
// patterns line up into stripes.
TEST_F(AnsiScreens, EmblemsAreDrawnInHalfBlocksWithShadesPutInByHand) {
  for (const std::string* screen : {&members_, &join_}) {
    const Replay shown = ReplayScreen(*screen);
    int half_blocks = 0;
    int longest_shade_run = 0;
    for (int row = 0; row < kEmblemRows; ++row) {
      int run = 0;
      for (int column = 0; column < kColumns; ++column) {
        const ViewerCell& cell = shown.rows[row][column];
        half_blocks += cell.ch == 0xDF || cell.ch == 0xDC;
        const bool shade = cell.ch >= 0xB0 && cell.ch <= 0xB2;
        const ViewerCell* left = column > 0 ? &shown.rows[row][column - 1] : nullptr;
        const bool continues =
            shade && left != nullptr && left->ch == cell.ch && left->fg == cell.fg && left->bg == cell.bg;
        run = shade ? (continues ? run + 1 : 1) : 0;
        longest_shade_run = std::max(longest_shade_run, run);
      }
    }
    EXPECT_GT(half_blocks, 60);
    EXPECT_LE(longest_shade_run, 3);
  }
}

// A shade stands for a whole cell; put in one half of a pixel drawing's
// cell only, it would silently paint the other half too.
TEST(AnsiSources, ShadeInHalfACellIsRefused) {
  const std::string messages = MessagesOfEditedSources("half-shade", "window.txt", "pixels\n", "|2\n|b\n");
  EXPECT_NE(messages.find("must fill both halves of its cell"), std::string::npos) << messages;
}

// The MOTH ENGINE lettering is shaded cell by cell, lit on its upper left
// edges and bent like a reflection, not laid in one band of shade a row:
// most of its rows mix several shades.
TEST_F(AnsiScreens, LetteringIsShadedByHandNotInRowBands) {
  constexpr int kLetteringFirstRow = 19, kLetteringRows = 20;
  const Replay shown = ReplayScreen(members_);
  int mixed_rows = 0;
  for (int row = kLetteringFirstRow; row < kLetteringFirstRow + kLetteringRows; ++row) {
    std::set<std::tuple<std::uint8_t, int, int>> shades;
    for (const ViewerCell& cell : shown.rows[row])
      if ((cell.ch >= 0xB0 && cell.ch <= 0xB2) || cell.ch == 0xDB) shades.insert({cell.ch, cell.fg, cell.bg});
    mixed_rows += shades.size() >= 4;
  }
  EXPECT_GE(mixed_rows, kLetteringRows / 2) << mixed_rows << " rows mix four shades or more";
}

// The dust between the greetings and the lamp is the one drawn in
// lamp.txt, mote for mote, standing right above the lamp's flex: nothing
// is scattered by the tool.
TEST_F(AnsiScreens, DustOverTheLampIsTheOneDrawnInTheSource) {
  std::vector<std::string> dust;
  {
    std::istringstream lamp(ReadFile(fs::path(ZELTO_ANSI_SOURCES) / "lamp.txt"));
    bool inside = false;
    for (std::string line; std::getline(lamp, line);) {
      if (!line.empty() && line[0] == '[') inside = line == "[block dust]";
      if (inside && !line.empty() && line[0] == '|') dust.push_back(line.substr(1));
    }
  }
  ASSERT_FALSE(dust.empty()) << "lamp.txt has no [block dust]";

  const Replay shown = ReplayScreen(members_);
  int greetings_end = 0, flex = 0;
  for (int row = 1; row <= kViewerRows; ++row) {
    const std::string text = shown.RowText(row);
    if (text.find("a kind word") != std::string::npos) greetings_end = row;
    if (greetings_end != 0 && flex == 0 && text.find('\xDE') != std::string::npos) flex = row;
  }
  ASSERT_NE(greetings_end, 0);
  ASSERT_NE(flex, 0);
  const int dust_top = flex - static_cast<int>(dust.size());
  ASSERT_GT(dust_top, greetings_end) << "the dust climbs into the greetings";
  std::set<std::pair<int, int>> drawn, shown_marks;
  for (int r = 0; r < static_cast<int>(dust.size()); ++r)
    for (int c = 0; c < static_cast<int>(dust[r].size()); ++c)
      if (dust[r][c] != ' ') drawn.insert({dust_top + r, c});
  for (int row = greetings_end + 1; row < flex; ++row)
    for (int c = 0; c < kColumns; ++c)
      if (shown.rows[row - 1][c].ch != ' ') shown_marks.insert({row, c});
  EXPECT_GT(drawn.size(), 100u);
  EXPECT_EQ(shown_marks, drawn);
}

TEST_F(AnsiScreens, AreTheSameOnEveryBuild) {
  const fs::path again = FreshDirectory("again");
  ASSERT_EQ(RunGenerator(ZELTO_ANSI_SOURCES, again), 0);
  EXPECT_EQ(ReadFile(again / "grpinfo1.ans"), members_);
  EXPECT_EQ(ReadFile(again / "grpinfo2.ans"), join_);
}

// A source line too long for the picture must stop the build rather than
// wrap on the reader's screen.
TEST(AnsiSources, LineTooWideForTheScreenIsRefused) {
  const std::string messages =
      MessagesOfEditedSources("too-wide", "join.txt", "[outro]\n", "|" + std::string(80, 'x') + "\n");
  EXPECT_NE(messages.find("outside the picture"), std::string::npos) << messages;
}

}  // namespace
