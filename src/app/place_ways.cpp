// The ways to the issue's places. A place names the open screens, one step
// each ("corners", then "c--/1" for its article's first page, "c--/2" for
// the second); the way from one place to another closes the screens the
// two do not share and opens the others, each with the input a reader
// gives: a click on a label, a row or a bar button, the right button or
// Esc to close, Right and Left to turn a page. Every step waits until the
// screens show its place and then for the screen's fades (counted in
// retraces, so the way plays the same on any machine).
#include "app/place_ways.h"

#include <optional>
#include <string>
#include <vector>

#include "app/start_screens.h"
#include "issue/catalogue.h"
#include "platform/places.h"
#include "reader/reading_screens.h"
#include "reader/screen_places.h"

namespace app {

namespace {

// Retraces for a screen to finish what it does after it has said its
// place: a list or an article page, its text fades; a picture, its fades
// from and to black; a text-mode screen, the mode change and its fades; a
// bottom-bar screen closed, every screen under it and the menu repainted.
constexpr int kTextSettle = 60;
constexpr int kPictureSettle = 160;
constexpr int kTextModeSettle = 220;
constexpr int kUnwindSettle = 110;

struct Step {
  std::string place;  // the screens' place once it is open
  std::string open;   // from the step before
  std::string close;  // back to the step before
  int settle;         // its settle when it opens
  bool page;          // a page turned within an article
};
using Chain = std::vector<Step>;

std::string Join(const std::string& base, const std::string& name) { return base.empty() ? name : base + "/" + name; }

std::string ClickAt(reader::ClickPoint point) {
  return "move " + std::to_string(point.x) + " " + std::to_string(point.y) + "\nwait 3\nclick left\n";
}

std::string ReachAndSettle(const std::string& place, int settle) {
  return "reach " + place + "\nwait " + std::to_string(settle) + "\n";
}

reader::ClickPoint Middle(const MainMenuItem& item) {
  return {static_cast<uint16_t>((item.x1 + item.x2) / 2), static_cast<uint16_t>((item.y1 + item.y2) / 2)};
}

// A page number as a step: digits without a leading zero, 1..count.
std::optional<unsigned> PageStep(const std::string& step, unsigned count) {
  if (step.empty() || step.size() > 3 || step[0] == '0') return std::nullopt;
  unsigned page = 0;
  for (const char c : step) {
    if (c < '0' || c > '9') return std::nullopt;
    page = page * 10 + static_cast<unsigned>(c - '0');
  }
  if (page > count) return std::nullopt;
  return page;
}

// The steps of a place still to be read into a chain.
struct Reading {
  std::vector<std::string> steps;
  size_t at = 0;
  Chain chain;
  bool Done() const { return at == steps.size(); }
  const std::string& Name() const { return steps[at]; }
};

// An article opened with `open` from the screen at `base`, and its page
// if one is named (the first if not).
bool ReadArticle(Reading& r, const std::string& base, const issue::CatalogueEntry& entry, const std::string& open) {
  const std::string article = Join(base, reader::FilePlace(entry.fileName));
  ++r.at;
  unsigned page = 1;
  if (!r.Done()) {
    const std::optional<unsigned> named = PageStep(r.Name(), reader::ArticlePageCount(entry.lineCount));
    if (!named) return false;
    page = *named;
    ++r.at;
  }
  const std::string first = article + "/1";
  r.chain.push_back({first, open + ReachAndSettle(first, kTextSettle),
                     "click right\n" + ReachAndSettle(base, kTextSettle), kTextSettle, false});
  for (unsigned k = 2; k <= page; ++k) {
    const std::string shown = article + "/" + std::to_string(k);
    const std::string before = article + "/" + std::to_string(k - 1);
    r.chain.push_back({shown, "key Right\n" + ReachAndSettle(shown, kTextSettle),
                       "key Left\n" + ReachAndSettle(before, kTextSettle), kTextSettle, true});
  }
  return r.Done();
}

// A screen that opens nothing further: a picture, a text-mode text, the
// music menu.
bool ReadLeaf(Reading& r, const std::string& base, const std::string& open, int settle, const std::string& close) {
  const std::string place = Join(base, r.Name());
  r.chain.push_back({place, open + ReachAndSettle(place, settle), close, settle, false});
  ++r.at;
  return r.Done();
}

// A list of entries first..last whose rows are counted from baseY, opened
// with `open`, closed with `close`; then the entry named next, if any.
bool ReadList(Reading& r, const std::string& base, uint8_t first, uint8_t last, uint16_t baseY, const std::string& open,
              const std::string& close) {
  const std::string place = Join(base, r.Name());
  r.chain.push_back({place, open + ReachAndSettle(place, kTextSettle), close, kTextSettle, false});
  ++r.at;
  if (r.Done()) return true;
  const std::string& name = r.Name();
  const std::string back = "\n" + ReachAndSettle(place, kTextSettle);
  // The rows of the list's first page: no list of the issue has more.
  for (unsigned i = first, n = 1; i <= last && n <= reader::kListRowsPerPage; ++i, ++n) {
    const issue::CatalogueEntry& entry = issue::CatalogueEntryNumber(static_cast<int>(i));
    const std::string row = ClickAt(reader::ListRowPoint(baseY, n));
    switch (entry.kind) {
      case issue::EntryKind::Text:
        if (name == reader::FilePlace(entry.fileName)) return ReadArticle(r, place, entry, row);
        break;
      case issue::EntryKind::Picture:
        if (name == reader::FilePlace(entry.fileName))
          return ReadLeaf(r, place, row, kPictureSettle, "click left" + back);
        break;
      case issue::EntryKind::AnsiText:
        if (name == reader::PlaceName(entry.row)) return ReadLeaf(r, place, row, kTextModeSettle, "key Esc" + back);
        break;
      case issue::EntryKind::NestedList:
        if (name == reader::PlaceName(entry.row))
          return ReadList(r, place, entry.listFirst, entry.listLast, entry.listBaseY, row, "click right" + back);
        break;
    }
  }
  return false;
}

// What the main menu opens: its labels' texts and lists, and the bottom
// bar's pictures list and music menu, which lead back to the menu itself.
bool ReadFromMenu(Reading& r) {
  if (r.Done()) return true;
  const std::string& name = r.Name();
  const std::string backToMenu = "click right\n" + ReachAndSettle("", kTextSettle);
  const std::string unwindToMenu = "click right\n" + ReachAndSettle("", kUnwindSettle);
  for (size_t i = 0; i < std::size(kMainMenuItems); ++i) {
    const std::string label = ClickAt(Middle(kMainMenuItems[i]));
    if (i < kFirstSectionItem) {
      const issue::CatalogueEntry& text = i == 0 ? issue::EditorialText() : issue::SceneNewsText();
      if (name == reader::FilePlace(text.fileName)) return ReadArticle(r, "", text, label);
    } else if (name == reader::PlaceName(kMainMenuItems[i].label)) {
      const SectionCall& section = kSections[i - kFirstSectionItem];
      return ReadList(r, "", section.first, section.last, section.baseY, label, backToMenu);
    }
  }
  if (name == "pictures")
    return ReadList(r, "", reader::kFirstPicture, reader::kLastPicture, reader::kPicturesBaseY,
                    ClickAt(reader::PicturesButtonPoint()), unwindToMenu);
  if (name == "music") return ReadLeaf(r, "", ClickAt(reader::MusicButtonPoint()), kTextSettle, unwindToMenu);
  return false;
}

std::vector<std::string> Steps(std::string_view place) {
  std::vector<std::string> steps;
  if (place.empty()) return steps;
  size_t from = 0;
  for (;;) {
    const size_t slash = place.find('/', from);
    steps.emplace_back(place.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
    if (slash == std::string_view::npos) return steps;
    from = slash + 1;
  }
}

// The screens of a place, from the main menu up; nothing for a place the
// issue does not have. Names are taken in either case.
std::optional<Chain> ChainOf(std::string_view place) {
  std::string lower(place);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  Reading r{Steps(lower), 0, {}};
  if (!ReadFromMenu(r)) return std::nullopt;
  return r.chain;
}

bool ledAnywhere = false;

}  // namespace

platform::PlaceWay WayToPlace(std::string_view place) {
  platform::PlaceWay way;
  std::optional<Chain> target = ChainOf(place);
  way.exists = target.has_value();
  if (!target) target.emplace();
  way.place = target->empty() ? std::string() : target->back().place;
  if (!ledAnywhere) return way;

  const std::optional<std::string> shown = platform::ShownPlace();
  Chain current;
  if (!shown) {
    // The logo: any key leaves it for the menu.
    way.commands = "key Space\n" + ReachAndSettle("", 5);
  } else {
    std::optional<Chain> from = ChainOf(*shown);
    // A screen the ways do not know (none is): nowhere to lead from.
    if (!from) return way;
    current = std::move(*from);
    // A screen still opening finishes first.
    way.commands = "wait " + std::to_string(current.empty() ? kUnwindSettle : current.back().settle) + "\n";
  }
  size_t common = 0;
  while (common < current.size() && common < target->size() && current[common].place == (*target)[common].place)
    ++common;
  for (size_t i = current.size(); i-- > common;) {
    // A page turned is turned back, unless its article closes too, which
    // closes all of its pages at once.
    if (current[i].page) {
      size_t article = i;
      while (current[article].page) --article;
      if (article >= common) continue;
    }
    way.commands += current[i].close;
  }
  for (size_t i = common; i < target->size(); ++i) way.commands += (*target)[i].open;
  return way;
}

void SetOffToStartPlace() {
  platform::InstallPlaceRouter(WayToPlace);
  ledAnywhere = true;
  if (!platform::StartPlace().empty()) platform::GoToPlace(platform::StartPlace());
}

void StopWays() { ledAnywhere = false; }

}  // namespace app
