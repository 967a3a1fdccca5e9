// Section lists on the virtual clock: rows and page counter, pages of nine
// for lists of more than ten entries, the hot areas' shared boundary.
#include <string>
#include <vector>

#include "gfx/fonts.h"
#include "gfx/mouse.h"
#include "issue/catalogue.h"
#include "platform/screen_text.h"
#include "platform/text_conversion.h"
#include "reader/reading_screens.h"
#include "reader/screen_places.h"
#include "shown_text_print.h"
#include "viewer_fixture.h"

namespace {

constexpr uint16_t kBaseY = 100;

// The text-colour pixels of the nine row places and the counter's pixels.
struct ListShown {
  std::vector<int> rows;
  int counter;
  bool operator==(const ListShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListShown& s) {
  out << "counter " << s.counter << " rows";
  for (int c : s.rows) out << ' ' << c;
  return out;
}

class SectionListTest : public ReaderScreenTest {
 protected:
  static ListShown Look(int rowPlaces) {
    ListShown s{{}, CountColour(300, 349, 372, 364, 255)};
    for (int n = 1; n <= rowPlaces; ++n)
      s.rows.push_back(CountColour(90, kBaseY + 20 * n, 554, kBaseY + 20 * n + 17, 254));
    return s;
  }
  // What the page should look like: entries from..to and the counter text,
  // drawn on a blank screen and looked at the same way.
  ListShown Expected(int from, int to, const char* counter, int rowPlaces) {
    FillVideo(0);
    for (int i = from, n = 1; i <= to; ++i, ++n)
      gfx::DrawText(90, uint16_t(kBaseY + 20 * n), 254, 1, 1, issue::CatalogueEntryNumber(i).row);
    gfx::DrawText(300, 348, 255, 1, 1, counter);
    const ListShown s = Look(rowPlaces);
    FillVideo(kBackdrop);
    return s;
  }
  std::vector<ListShown> Run(uint8_t first, uint8_t last, uint8_t pageTotal, int rowPlaces, const std::string& script) {
    // The page number is written once the new rows have faded in: a state
    // counts once it has held for 30 frames.
    std::vector<ListShown> states;
    ListShown previous;
    int held = 0;
    host->onFrame = [&] {
      const ListShown now = Look(rowPlaces);
      held = now == previous ? held + 1 : 0;
      previous = now;
      if (now.counter == 0 || held != 30) return;  // the screen under the list, or not yet at rest
      if (!states.empty() && states.back() == now) return;
      states.push_back(now);
      texts.push_back(platform::CurrentShownText());
    };
    Script(300, 20, "wait 50\n" + script);
    reader::ShowSectionList(first, last, pageTotal, reader::BarMode::AllButtons, kBaseY, state::MenuSav);
    host->onFrame = nullptr;
    return states;
  }
  // The text layer's text at each state Run saw.
  std::vector<platform::ShownText> texts;
  // The rows from..to as the text layer shows them.
  static platform::ShownText RowsText(const char* name, int from, int to) {
    platform::ShownText text{.place = name, .heading = name, .lines = {}};
    for (int i = from; i <= to; ++i) {
      std::string row(issue::CatalogueEntryNumber(i).row);
      text.lines.push_back(platform::Cp866ToUtf8(row.erase(row.find_last_not_of(' ') + 1)));
    }
    return text;
  }
};

TEST_F(SectionListTest, MoreThanTenEntriesShowNineAPageWithTheCounter) {
  const std::vector<ListShown> expected = {
      Expected(1, 9, "(01)/(03)", 9),   Expected(10, 18, "(02)/(03)", 9), Expected(19, 20, "(03)/(03)", 9),
      Expected(10, 18, "(02)/(03)", 9), Expected(1, 9, "(01)/(03)", 9),
  };
  const std::string forward = "move 623 200\nwait 2\nmove 300 20\nwait 100\n";
  const std::string back = "move 0 200\nwait 2\nmove 300 20\nwait 100\n";
  const std::vector<ListShown> states =
      Run(1, 20, 3, 9, forward + forward + forward + back + back + back + "click right\nwait 100\n");
  EXPECT_EQ(states, expected);
  gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
  EXPECT_EQ(CountColour(0, 0, 639, 479, kBackdrop), 640 * 480) << "the screen under the list is back";
  // The text layer follows the pages, and the list's text goes with it.
  const std::vector<platform::ShownText> expectedTexts = {RowsText("interviews", 1, 9), RowsText("interviews", 10, 18),
                                                          RowsText("interviews", 19, 20),
                                                          RowsText("interviews", 10, 18), RowsText("interviews", 1, 9)};
  EXPECT_EQ(texts, expectedTexts);
  EXPECT_EQ(platform::CurrentShownText(), platform::ShownText{});
}

TEST_F(SectionListTest, TenEntriesAreOnePageThatDoesNotTurn) {
  const std::vector<ListShown> states =
      Run(1, 10, 1, 10, "move 623 200\nwait 100\nmove 0 200\nwait 100\nclick right\nwait 100\n");
  EXPECT_EQ(states, std::vector<ListShown>{Expected(1, 10, "(01)/(01)", 10)});
}

TEST_F(SectionListTest, APointerOnTheSharedBoundaryLightsTheUpperRow) {
  // Row 1 is hot for y 120..140, row 2 for 140..160.
  // Looked at until the right click, which unlights row 1; the same pass
  // then finds the pointer in row 2 and lights that one.
  int upperLit = 0, lowerLit = 0, frame = 0;
  host->onFrame = [&] {
    if (++frame >= 70) return;
    upperLit += ScreenPixel(400, kBaseY + 20 + 17) == 254 && ScreenPixel(400, kBaseY + 20 + 5) == 254;
    lowerLit += ScreenPixel(400, kBaseY + 40 + 17) == 254 && ScreenPixel(400, kBaseY + 40 + 5) == 254;
  };
  Script(300, 20, "wait 50\nmove 400 140\nwait 20\nclick right\nwait 100\n");
  reader::ShowSectionList(4, 12, 1, reader::BarMode::AllButtons, kBaseY, state::MenuSav);
  host->onFrame = nullptr;
  EXPECT_GE(upperLit, 10);
  EXPECT_EQ(lowerLit, 0);
}

}  // namespace

namespace {

// The names the text layer's places take.
TEST(PlaceNameTest, NamesArePathStepsInLowerCase) {
  const std::pair<const char*, const char*> cases[] = {{"C--", "c--"},
                                                       {"  GROUP INFORMATION   ", "group-information"},
                                                       {"other stuff", "other-stuff"},
                                                       {"BEGD#2", "begd-2"},
                                                       {"a_b-C9", "a_b-c9"},
                                                       {"   ", ""},
                                                       {"\x8F\xE0\xA8", "---"}};
  for (const auto& [name, place] : cases) EXPECT_EQ(reader::PlaceName(name), place) << name;
  EXPECT_EQ(reader::FilePlace("C--.TXT"), "c--");
  EXPECT_EQ(reader::FilePlace("PAS#2.TXT"), "pas-2");
}

}  // namespace
