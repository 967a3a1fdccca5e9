// The article viewer driven on the virtual clock: page plans from the first
// page to the last and back, the page bar, texts outside the catalogue's
// range, held keys, saving and leaving.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gfx/mouse.h"
#include "platform/host.h"
#include "platform/screen_text.h"
#include "platform/text_conversion.h"
#include "reader/reading_screens.h"
#include "scratch_dir.h"
#include "shown_text_print.h"
#include "viewer_fixture.h"

namespace {

// What the viewer shows at rest: the cells of each of the 13 line places and
// the bar's right end.
struct Shown {
  std::vector<int> places;
  int barRight;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  out << "bar " << s.barRight << " lines";
  for (int c : s.places) out << ' ' << c;
  return out;
}

struct Page {
  int first, last;
};

// Line n of a test text: n block characters, so a line place shows which
// line it holds (up to a length of 73, the most a line shows).
struct TextPlan {
  const char* what;
  uint16_t lineCount;
  int linesInText;  // lines the bytes hold (fewer than lineCount: cut short)
  int extraLength;  // characters added to every line
  std::vector<Page> pages;
  int stepWidth;
  int lastBarRight;  // the bar on the last page
};

// 13 lines, twelve a page up to lastFull, the rest on the last page.
std::vector<Page> Pages(int lastFull, int lineCount) {
  std::vector<Page> pages = {{1, std::min(13, lineCount)}};
  for (int first = 14; first + 11 <= lastFull; first += 12) pages.push_back({first, first + 11});
  if (pages.back().last < lineCount) pages.push_back({pages.back().last + 1, lineCount});
  return pages;
}

const std::vector<TextPlan> kPlans = {
    // The catalogue's texts.
    {"25 lines", 25, 25, 0, {{1, 13}, {14, 25}}, 220, 540},
    {"34 lines", 34, 34, 0, {{1, 13}, {14, 25}, {26, 34}}, 146, 538},
    {"37 lines", 37, 37, 0, {{1, 13}, {14, 25}, {26, 37}}, 146, 538},
    {"179 lines", 179, 179, 0, Pages(169, 179), 27, 505},
    {"371 lines", 371, 371, 0, Pages(361, 371), 13, 503},
    // Outside the catalogue.
    {"5 lines: one page, a step of the whole strip", 5, 5, 0, {{1, 5}}, 440, 540},
    {"13 lines: one page", 13, 13, 0, {{1, 13}}, 440, 540},
    {"20 lines: back from the second page", 20, 20, 0, {{1, 13}, {14, 20}}, 220, 540},
    {"30 lines: three pages within the strip", 30, 30, 0, {{1, 13}, {14, 25}, {26, 30}}, 146, 538},
    {"600 lines: the last slot is 494", 600, 600, 0, Pages(493, 494), 10, 520},
    {"cut short: lines past the bytes are empty", 37, 20, 0, {{1, 13}, {14, 25}, {26, 37}}, 146, 538},
    {"long lines are clipped at 73 characters", 25, 25, 70, {{1, 13}, {14, 25}}, 220, 540},
};

std::string BuildText(const TextPlan& plan) {
  std::string text = "ZELTO#3 test\r\n";
  for (int n = 1; n <= plan.linesInText; ++n) text += std::string(size_t(n + plan.extraLength), '\xDB') + "\r\n";
  if (plan.linesInText < plan.lineCount) text.resize(text.size() - 2);  // not even the last CR
  return text;
}

Shown Expected(const TextPlan& plan, const Page& page, size_t index, bool comingBack) {
  Shown s{std::vector<int>(13, 0), 0};
  const int firstPlace = index == 0 ? 0 : 1;
  for (int n = page.first; n <= page.last; ++n)
    if (n <= plan.linesInText) s.places[size_t(firstPlace + n - page.first)] = std::min(n + plan.extraLength, 73);
  // A step taken away repaints the column where the bar now ends.
  s.barRight = 100 + plan.stepWidth * int(index + 1) - (comingBack ? 1 : 0);
  return s;
}

class ArticleViewerTest : public ReaderScreenTest {
 protected:
  // Runs the viewer on text until the script ends it, and gives every
  // distinct resting state in order (frames with a flashing bar step skipped).
  std::vector<Shown> Run(const std::string& text, uint16_t lineCount, const std::string& script) {
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    std::vector<Shown> states;
    host->onFrame = [&] {
      leftMarginInk += CountColour(0, 100, 49, 330, 254);
      if (BarFlashing() || BarRight() < 100) return;
      Shown now{LinePlaces(), BarRight()};
      if (states.empty() || !(states.back() == now)) states.push_back(now);
    };
    // The opening's two flashes take 42 frames; input starts after them.
    Script(10, 20, "wait 50\n" + script);
    reader::ShowArticle(bytes, lineCount, "test.txt", "Tester", "Test");
    host->onFrame = nullptr;
    return states;
  }
  long leftMarginInk = 0;
};

TEST_F(ArticleViewerTest, PagePlansForwardToTheEndAndBack) {
  for (const TextPlan& plan : kPlans) {
    SCOPED_TRACE(plan.what);
    Restart();
    leftMarginInk = 0;
    const auto pages = plan.pages.size();
    // One turn more each way than there are pages: it must change nothing.
    std::string script;
    for (size_t i = 0; i < pages; ++i) script += "key Right\nwait 60\n";
    for (size_t i = 0; i < pages; ++i) script += "key Left\nwait 60\n";
    script += "click right\nwait 100\n";
    const std::vector<Shown> states = Run(BuildText(plan), plan.lineCount, script);

    std::vector<Shown> expected;
    for (size_t i = 0; i < pages; ++i) expected.push_back(Expected(plan, plan.pages[i], i, false));
    for (size_t i = pages - 1; i-- > 0;) expected.push_back(Expected(plan, plan.pages[i], i, true));
    EXPECT_EQ(states, expected);
    EXPECT_EQ(expected[pages - 1].barRight, plan.lastBarRight);
    EXPECT_EQ(leftMarginInk, 0) << "nothing is drawn left of the text or wraps round from the right edge";
    gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
    EXPECT_EQ(CountColour(0, 0, 639, 479, kBackdrop), 640 * 480) << "the screen under the viewer is back";
  }
}

TEST_F(ArticleViewerTest, TheEdgeZonesAndArrowButtonsTurnPages) {
  struct Way {
    const char* what;
    std::string forward, back;
  };
  const Way ways[] = {
      {"edge zones", "move 623 200\nwait 2\nmove 300 20\nwait 60\n", "move 0 200\nwait 2\nmove 300 20\nwait 60\n"},
      {"arrow buttons", "move 580 355\nwait 2\nclick left\nwait 2\nmove 300 20\nwait 60\n",
       "move 60 355\nwait 2\nclick left\nwait 2\nmove 300 20\nwait 60\n"},
  };
  const TextPlan& plan = kPlans[2];  // 37 lines, three pages
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    Restart();
    const std::vector<Shown> states =
        Run(BuildText(plan), plan.lineCount, way.forward + way.forward + way.back + "click right\nwait 100\n");
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[2], Expected(plan, plan.pages[2], 2, false));
    EXPECT_EQ(states[3], Expected(plan, plan.pages[1], 1, true));
  }
}

// The pointer reaches the left edge one frame before Right is pressed, so
// one pass sees both: the back turn takes the pass, and the key turns
// nothing more (no second flash back to the page it left).
TEST_F(ArticleViewerTest, ABackTurnAtTheEdgeUsesUpTheKeyOfItsPass) {
  const TextPlan& plan = kPlans[2];  // 37 lines, three pages
  const std::vector<Shown> states = Run(BuildText(plan), plan.lineCount,
                                        "key Right\nwait 60\nmove 0 200\nwait 1\nkey Right\nwait 100\n"
                                        "move 300 20\nwait 60\nclick right\nwait 100\n");
  const std::vector<Shown> expected = {Expected(plan, plan.pages[0], 0, false), Expected(plan, plan.pages[1], 1, false),
                                       Expected(plan, plan.pages[0], 0, true)};
  EXPECT_EQ(states, expected);
}

// The text layer follows the pages: the lines each shows, in UTF-8, their
// colour codes dropped and clipped where the screen clips them, the place
// named after the file and the page; the text goes when the viewer closes.
TEST_F(ArticleViewerTest, TheTextLayerShowsEachPagesLines) {
  std::string text = "ZELTO#3 test\r\n";
  const auto line = [](int n) { return "line " + std::to_string(n) + " \x8F\xE0\xA8\xA2\xA5\xE2"; };
  for (int n = 1; n <= 30; ++n) text += (n == 2 ? "@3" + line(n) + "@1" : line(n)) + "\r\n";
  text.insert(text.find("line 3 ") + 7, std::string(80, 'x'));
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  std::vector<platform::ShownText> texts;
  host->onFrame = [&] {
    const platform::ShownText now = platform::CurrentShownText();
    if (texts.empty() || !(texts.back() == now)) texts.push_back(now);
  };
  Script(10, 20, "wait 50\nkey Right\nwait 60\nkey Right\nwait 60\nkey Left\nwait 60\nclick right\nwait 100\n");
  reader::ShowArticle(bytes, 30, "C--.TXT", "Nibble", "C--");
  host->onFrame = nullptr;
  const auto page = [&](const char* place, int first, int last) {
    platform::ShownText shown{.place = place, .heading = "C-- by Nibble", .lines = {}};
    for (int n = first; n <= last; ++n) shown.lines.push_back(line(n));
    for (std::string& l : shown.lines) l = platform::Cp866ToUtf8(l);
    return shown;
  };
  platform::ShownText first = page("c--/1", 1, 13);
  first.lines[2] = ("line 3 " + std::string(66, 'x'));  // 73 characters shown
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], platform::ShownText{});
  EXPECT_EQ(texts[1], first);
  EXPECT_EQ(texts[2], page("c--/2", 14, 25));
  EXPECT_EQ(texts[3], page("c--/3", 26, 30));
  EXPECT_EQ(texts[4], page("c--/2", 14, 25));
  EXPECT_EQ(texts[5], platform::ShownText{});
}

// Typematic repeats of a held Right arrow each turn a page; after the
// release the keystrokes still waiting turn none.
TEST_F(ArticleViewerTest, AHeldArrowKeyTurnsAgainAndLeftoversDoNot) {
  const TextPlan& plan = kPlans[4];  // 371 lines
  int frame = 0;
  uint64_t turnsAtRelease = 0;
  std::vector<Shown> states;
  const std::string text = BuildText(plan);
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  host->onFrame = [&] {
    ++frame;
    if (frame >= 10 && frame < 200 && frame % 10 == 0) {
      platform::SetPort60(77);
      platform::PushKeystroke({0, 77});
    }
    if (frame == 200) {
      for (int i = 0; i < 8; ++i) platform::PushKeystroke({0, 77});
      platform::SetPort60(77 + 128);
      turnsAtRelease = states.size();
    }
    if (BarFlashing() || BarRight() < 100) return;
    Shown now{LinePlaces(), BarRight()};
    if (states.empty() || !(states.back() == now)) states.push_back(now);
  };
  Script(10, 20, "wait 400\nclick right\nwait 100\n");
  reader::ShowArticle(bytes, plan.lineCount, "test.txt", "", "Test");
  host->onFrame = nullptr;
  EXPECT_GE(turnsAtRelease, 3u) << "held for 190 frames, a turn takes about 45";
  // The turn under way at the release ends; no other follows.
  EXPECT_LE(states.size(), turnsAtRelease + 1);
  EXPECT_EQ(states.back(), Expected(plan, plan.pages[states.size() - 1], states.size() - 1, false));
}

class ArticleSaveTest : public ReaderScreenTest {
 protected:
  void SetUp() override {
    ReaderScreenTest::SetUp();
    scratch_.emplace();
  }
  void TearDown() override {
    scratch_.reset();
    ReaderScreenTest::TearDown();
  }
  std::optional<test_support::EnteredScratchDir> scratch_;
};

TEST_F(ArticleSaveTest, SWritesTheFileAndLeavesTheScreenAlone) {
  const TextPlan& plan = kPlans[0];
  const std::string text = BuildText(plan);
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  std::vector<uint8_t> before, after;
  int frame = 0;
  host->onFrame = [&] {
    ++frame;
    if (frame == 80) before = Grab(0, 0, 639, 479);
    if (frame == 120) after = Grab(0, 0, 639, 479);
  };
  Script(10, 20, "wait 90\nkey S\nwait 60\nclick right\nwait 100\n");
  reader::ShowArticle(bytes, plan.lineCount, "test.txt", "Tester", "Test");
  host->onFrame = nullptr;
  EXPECT_EQ(before, after);
  const std::vector<uint8_t> saved = test_support::ReadFile("test.txt");
  const std::string expectedStart = "Article by : Tester\r\nName: Test\r\n";
  ASSERT_GT(saved.size(), expectedStart.size());
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + long(expectedStart.size())), expectedStart);
  // Header 5 lines, 25 text lines, 3 closing lines.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 33);
}

}  // namespace
