// The section lists: catalogue entries as rows under the menu background,
// nine to a page, each opening its entry when clicked.
#include <string>

#include "gfx/fonts.h"
#include "gfx/mouse.h"
#include "gfx/palette.h"
#include "gfx/screen_store.h"
#include "issue/catalogue.h"
#include "issue/data_file.h"
#include "platform/screen_text.h"
#include "reader/reading_screens.h"
#include "reader/screen_places.h"
#include "reader/widgets.h"
#include "state/program_state.h"
#include "textmode/ansi_viewer.h"

namespace reader {

namespace {

constexpr uint8_t kRowsPerPage = kListRowsPerPage;
constexpr uint16_t kRowX = 90;
constexpr uint16_t kRowRight = 554;
constexpr uint16_t kRowPitch = 20;

constexpr uint16_t kCounterX = 300;
constexpr uint16_t kCounterY = 348;
constexpr uint16_t kPageNumberX = 308;
constexpr uint16_t kPageTotalX = 348;
constexpr uint8_t kCounterColour = 255;
constexpr uint8_t kCounterBackground = 0;

// The rows' area between pages: banks 1 and 2 and the start of bank 3,
// rows 102 to 316.
constexpr uint16_t kRowAreaBank3Bytes = 6000;

// Two places: "07", "12". The counter has room for no more, so a number
// past 99 shows as 99.
std::string CounterNumber(unsigned number) {
  if (number > 99) number = 99;
  const char digits[3] = {static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10), '\0'};
  return digits;
}

void WriteCounterNumber(uint16_t x, unsigned number) {
  gfx::DrawTextOpaque(x, kCounterY, kCounterColour, kCounterBackground, 1, 1, CounterNumber(number));
}

uint16_t RowY(uint16_t baseY, unsigned n) { return static_cast<uint16_t>(baseY + kRowPitch * n); }

// Entries first..last as rows 1, 2, ... of the page.
void DrawRows(unsigned first, unsigned last, uint16_t baseY) {
  for (unsigned i = first, n = 1; i <= last; ++i, ++n)
    gfx::DrawText(kRowX, RowY(baseY, n), kTextColour, 1, 1, issue::CatalogueEntryNumber(static_cast<int>(i)).row);
}

// A picture's or a text-mode text's place for the text layer, named by its
// row; a text-mode screen's characters are read from the screen itself.
platform::ScreenText EntryText(const issue::CatalogueEntry& entry, std::string place) {
  return {.place = std::move(place), .heading = std::string(WithoutBlanksAround(entry.row)), .lines = {}};
}

void OpenEntry(const issue::CatalogueEntry& entry) {
  switch (entry.kind) {
    case issue::EntryKind::Text: OpenArticle(entry); break;
    case issue::EntryKind::Picture: {
      const platform::ScreenTextScope text(EntryText(entry, FilePlace(entry.fileName)));
      ShowPicture(entry.fileName, 0, 0, entry.directoryIndex);
      break;
    }
    case issue::EntryKind::AnsiText: {
      const platform::ScreenTextScope text(EntryText(entry, PlaceName(entry.row)));
      issue::ReadText(issue::dataFile, {state::TextBuffer, state::kTextBufferBytes}, entry.offset, entry.byteCount);
      textmode::ShowAnsiText(state::TextBuffer, entry.shownCount);
      break;
    }
    case issue::EntryKind::NestedList:
      ShowSectionList(entry.listFirst, entry.listLast, kListPageTotal, BarMode::AllButtons, entry.listBaseY,
                      state::SubListSav);
      break;
  }
}

// The lists the main menu and the bottom bar open, by their first entry,
// named as their labels; a list inside a list is named by its row.
struct ListName {
  uint8_t first;
  const char* name;
};
constexpr ListName kListNames[] = {
    {1, "interviews"}, {4, "articles"}, {13, "corners"}, {20, "other stuff"}, {27, "pictures"}};

std::string ListHeading(uint8_t first) {
  for (const ListName& list : kListNames)
    if (list.first == first) return list.name;
  for (int i = 1; i <= issue::kCatalogueEntries; ++i) {
    const issue::CatalogueEntry& entry = issue::CatalogueEntryNumber(i);
    if (entry.kind == issue::EntryKind::NestedList && entry.listFirst == first)
      return std::string(WithoutBlanksAround(entry.row));
  }
  return {};
}

// The text layer's page of a list: its name and the rows shown. The
// pictures list of the bottom bar leads back to the main menu, so its place
// stands alone.
platform::ScreenText RowsText(uint8_t first, unsigned from, unsigned to, BarMode barMode) {
  platform::ScreenText text;
  text.heading = ListHeading(first);
  if (barMode == BarMode::WithoutPictures) text.place.push_back('/');
  text.place += PlaceName(text.heading);
  for (unsigned i = from; i <= to; ++i)
    text.lines.emplace_back(WithoutTrailingBlanks(issue::CatalogueEntryNumber(static_cast<int>(i)).row));
  return text;
}

struct List {
  uint8_t first, last;
  BarMode barMode;
  uint16_t baseY;
  unsigned shownFirst = 0, shownLast = 0;
  unsigned remainder = 0;
  unsigned page = 1;
  bool atEnd = false;
};

// Repaints the rows' area and shows entries from..to as the page.
void ShowPage(List& list, unsigned from, unsigned to) {
  FadeTextOut();
  ErasePointerAtMouse();
  gfx::RestoreBanks(state::XmsMem, 1, 2);
  gfx::RestoreBankPart(state::XmsMem, 3, kRowAreaBank3Bytes);
  DrawRows(from, to, list.baseY);
  platform::ChangeScreenText(RowsText(list.first, from, to, list.barMode));
  FadeTextIn();
  list.shownFirst = from;
  list.shownLast = to;
  WriteCounterNumber(kPageNumberX, list.page);
  // The pointer comes back at once, so the pass's erase finds it.
  DrawPointerAtMouse();
}

void TurnBack(List& list) {
  unsigned lastBefore;
  if (list.shownLast == list.last) {
    lastBefore = list.last - list.remainder - kRowsPerPage;
    list.atEnd = false;
  } else {
    lastBefore = list.shownLast - 2 * kRowsPerPage;
  }
  --list.page;
  ShowPage(list, lastBefore + 1, lastBefore + kRowsPerPage);
}

// The next nine, or the rest on the last page; on the last page nothing
// changes.
void TurnForward(List& list) {
  const bool toLastPage = list.shownLast + kRowsPerPage >= list.last;
  if (toLastPage && list.atEnd) return;
  if (toLastPage) {
    list.remainder = list.last - list.shownLast;
    list.atEnd = true;
  }
  ++list.page;
  ShowPage(list, list.shownLast + 1, toLastPage ? list.last : list.shownLast + kRowsPerPage);
}

}  // namespace

ClickPoint ListRowPoint(uint16_t baseY, unsigned n) {
  return {static_cast<uint16_t>((kRowX + kRowRight) / 2), static_cast<uint16_t>(RowY(baseY, n) + kRowPitch / 2)};
}

void ShowSectionList(uint8_t first, uint8_t last, uint8_t pageTotal, BarMode barMode, uint16_t baseY, uint16_t store) {
  state::hoverPassHook = nullptr;
  ErasePointerAtMouse();
  if (!state::barTookOver) gfx::SaveScreen(store);
  ErasePointerAtMouse();
  FadeTextOut();
  gfx::RestoreBanks(state::XmsMem, 1, 3);
  // More than ten entries are shown nine to a page.
  const bool paged = last > 9 && static_cast<uint8_t>(last - first) > 9;
  List list{.first = first, .last = last, .barMode = barMode, .baseY = baseY};
  const unsigned pageLast = paged ? first + kRowsPerPage - 1u : last;
  if (paged) {
    gfx::DrawText(kCounterX, kCounterY, kCounterColour, 1, 1, "(01)/(  )");
    WriteCounterNumber(kPageTotalX, pageTotal);
  } else {
    gfx::DrawText(kCounterX, kCounterY, kCounterColour, 1, 1, "(01)/(01)");
  }
  DrawRows(first, pageLast, baseY);
  const platform::ScreenTextScope text(RowsText(first, first, pageLast, barMode));
  FadeTextIn();
  list.shownFirst = first;
  list.shownLast = pageLast;

  for (;;) {
    gfx::PollMouse();
    DrawPointerAtMouse();
    gfx::WaitRetraceOrInput();
    for (unsigned i = list.shownFirst, n = 1; i <= list.shownLast; ++i, ++n) {
      const uint16_t y = RowY(baseY, n);
      const auto bottom = static_cast<uint16_t>(y + kRowPitch);
      if (!PointerInRect(kRowX, y, kRowRight, bottom)) continue;
      const issue::CatalogueEntry& entry = issue::CatalogueEntryNumber(static_cast<int>(i));
      if (!HoverRow(kRowX, y, kRowRight, bottom, entry.row)) continue;
      OpenEntry(entry);
      // The right click that closed the entry does not close the list too.
      gfx::MouseState.right = false;
    }
    if (paged) {
      const ArrowChoice arrow = ArrowButtons(static_cast<uint16_t>(list.shownLast), last);
      if ((PointerAtPageEdge(PageEdge::Left) || arrow == ArrowChoice::Back) && list.shownLast > first + 8u)
        TurnBack(list);
      if (PointerAtPageEdge(PageEdge::Right) || arrow == ArrowChoice::Forward) TurnForward(list);
    }
    BottomBar(barMode);
    ErasePointerAtMouse();
    if (ScreenClosing()) break;
  }

  if (state::barTookOver) return;
  FadeTextOut();
  gfx::RestoreScreen(store);
  FadeTextIn();
  DrawPointerAtMouse();
}

void ShowPicturesList() {
  ShowSectionList(kFirstPicture, kLastPicture, kListPageTotal, BarMode::WithoutPictures, kPicturesBaseY, state::GalSav);
}

}  // namespace reader
