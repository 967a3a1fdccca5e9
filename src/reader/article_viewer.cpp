// The article viewer: pages of a text over the clean menu background, a
// page bar that grows one step per page, soft page turns through the text
// flashes, the S key that saves the text, and the bottom bar.
#include <algorithm>
#include <string>

#include "gfx/fonts.h"
#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/palette.h"
#include "gfx/screen_store.h"
#include "issue/data_file.h"
#include "platform/keyboard.h"
#include "platform/screen_text.h"
#include "reader/article_file.h"
#include "reader/article_text.h"
#include "reader/reading_screens.h"
#include "reader/screen_places.h"
#include "reader/widgets.h"
#include "state/program_state.h"

namespace reader {

namespace {

constexpr uint8_t kRestingBarColour = kLitLabelColour;

constexpr uint16_t kTextX = 50;
constexpr uint16_t kFirstLineY = 120;
constexpr uint16_t kLineHeight = 15;
constexpr uint16_t kFirstPageLines = 13;
constexpr uint16_t kPageLines = 12;

constexpr uint16_t kBarLeft = 100;
constexpr uint16_t kBarTop = 349;
constexpr uint16_t kBarBottom = 362;
constexpr uint16_t kStripRight = 540;  // the strip StripBuffer keeps ends here
constexpr uint16_t kStripWidth = kStripRight - kBarLeft + 1;
constexpr uint16_t kStripRows = 15;
constexpr uint16_t kBarSpan = kStripRight - kBarLeft;  // 440

// The text area between pages: banks 1 and 2 and the start of bank 3,
// rows 102 (from x 256) to 318 (to x 87).
constexpr uint16_t kTextAreaBank3Bytes = 7000;

uint16_t PageCount(uint16_t lineCount) { return ArticlePageCount(lineCount); }

// One bar step per page, 440 pixels shared by lineCount div 11 steps. Texts
// with more pages than that (26..32 lines, say) get a narrower step, so the
// bar never grows past the strip's end at x 540; texts under 11 lines have
// one step of the whole strip.
uint16_t StepWidth(uint16_t lineCount) {
  const auto byLines = static_cast<uint16_t>(kBarSpan / std::max(1, lineCount / 11));
  const auto byPages = static_cast<uint16_t>(kBarSpan / PageCount(lineCount));
  return std::min(byLines, byPages);
}

struct Viewer {
  uint16_t lineCount = 0;
  std::string fileName, author, title;
  uint16_t lastLine = kFirstPageLines;
  uint16_t remainder = 0;
  bool atEnd = false;
  uint16_t stepWidth = 0;
  uint16_t barRight = 0;
  uint16_t barLeft = 0;
};

void DrawBar(uint16_t x1, uint16_t x2, uint8_t colour) {
  for (uint16_t y = kBarTop; y <= kBarBottom; ++y) gfx::DrawHLine(x1, x2, y, colour);
}

void DrawLine(uint16_t n, uint16_t y) {
  gfx::DrawCodedText(kTextX, y, kTextColour, 1, 1, ShownPrefix(LineSlotText(n), kMaxShownChars));
}

// Lines first..last, the first of them at y.
void DrawLines(uint16_t first, uint16_t last, uint16_t y) {
  for (uint16_t n = first; n <= last; ++n, y = static_cast<uint16_t>(y + kLineHeight)) DrawLine(n, y);
}

void DrawFirstPage() { DrawLines(1, kFirstPageLines, kFirstLineY); }

// The page's number from its first line: 13 lines on the first page, twelve
// on each after it.
uint16_t PageNumber(uint16_t firstLine) {
  return firstLine <= 1 ? 1 : static_cast<uint16_t>(2 + (firstLine - kFirstPageLines - 1) / kPageLines);
}

// The text layer's page: lines first..last as the screen shows them,
// without their colour codes.
platform::ScreenText PageText(const Viewer& v, uint16_t first, uint16_t last) {
  platform::ScreenText text;
  text.place = FilePlace(v.fileName) + "/" + std::to_string(PageNumber(first));
  text.heading = v.title;
  if (!v.author.empty()) text.heading += " by " + v.author;
  last = std::min(last, v.lineCount);
  for (uint16_t n = first; n <= last; ++n)
    text.lines.emplace_back(WithoutTrailingBlanks(FileLine(ShownPrefix(LineSlotText(n), kMaxShownChars))));
  return text;
}

void RepaintTextArea() {
  gfx::RestoreBanks(state::XmsMem, 1, 2);
  gfx::RestoreBankPart(state::XmsMem, 3, kTextAreaBank3Bytes);
}

// Puts the strip's background back over x1..x2 of the bar's rows.
void RepaintStrip(uint16_t x1, uint16_t x2) {
  for (uint16_t k = 0; k < kStripRows; ++k)
    for (uint16_t x = x1; x <= x2; ++x)
      gfx::PutPixel(x, static_cast<uint16_t>(kBarTop + k),
                    gfx::ReadBufferByte(state::StripBuffer, static_cast<uint16_t>(k * kStripWidth + (x - kBarLeft))));
}

// The text area is repainted with the pointer off the screen; it comes back
// once the turn is done, so the loop's erase finds the pointer it drew.
void StartRepaint() {
  ErasePointerAtMouse();
  RepaintTextArea();
}

void TurnBack(Viewer& v) {
  gfx::SetDacEntry(kFlashColour, 63, 63, 0);
  DrawBar(v.barLeft, v.barRight, kFlashColour);
  FadeTextOut();
  v.barRight = static_cast<uint16_t>(v.barRight - v.stepWidth);
  v.barLeft = static_cast<uint16_t>(v.barRight - v.stepWidth);
  RepaintStrip(v.barRight, static_cast<uint16_t>(v.barRight + v.stepWidth));
  StartRepaint();
  if (v.lastLine == v.lineCount) {
    v.lastLine = static_cast<uint16_t>(v.lineCount - v.remainder - kPageLines);
    v.atEnd = false;
  } else {
    v.lastLine = static_cast<uint16_t>(v.lastLine - 2 * kPageLines);
  }
  if (v.lastLine == 1) {
    DrawFirstPage();
    platform::ChangeScreenText(PageText(v, 1, kFirstPageLines));
    v.lastLine = kFirstPageLines;
  } else {
    const auto first = static_cast<uint16_t>(v.lastLine + 1), last = static_cast<uint16_t>(v.lastLine + kPageLines);
    DrawLines(first, last, kFirstLineY + kLineHeight);
    platform::ChangeScreenText(PageText(v, first, last));
    v.lastLine = last;
  }
  FadeTextIn();
  DrawPointerAtMouse();
}

void GrowBar(Viewer& v) {
  v.barLeft = v.barRight;
  v.barRight = static_cast<uint16_t>(v.barRight + v.stepWidth);
  gfx::SetDacEntry(kFlashColour, 0, 0, 0);
  DrawBar(v.barLeft, v.barRight, kFlashColour);
  FadeTextIn();
  DrawBar(v.barLeft, v.barRight, kRestingBarColour);
}

// The next full page, or the last page (1 to 12 lines) through its own
// branch; on the last page nothing changes.
void TurnForward(Viewer& v) {
  const bool toLastPage = v.lastLine + kPageLines >= v.lineCount;
  if (toLastPage && v.atEnd) return;
  if (toLastPage) {
    v.remainder = static_cast<uint16_t>(v.lineCount - v.lastLine);
    v.atEnd = true;
  }
  const auto last = toLastPage ? v.lineCount : static_cast<uint16_t>(v.lastLine + kPageLines);
  FadeTextOut();
  StartRepaint();
  DrawLines(static_cast<uint16_t>(v.lastLine + 1), last, kFirstLineY + kLineHeight);
  platform::ChangeScreenText(PageText(v, static_cast<uint16_t>(v.lastLine + 1), last));
  v.lastLine = last;
  GrowBar(v);
  DrawPointerAtMouse();
}

void Open(Viewer& v, std::span<const uint8_t> text) {
  state::hoverPassHook = nullptr;
  ErasePointerAtMouse();
  gfx::SaveScreen(state::StatSav);
  ErasePointerAtMouse();
  SplitLines(text, static_cast<int16_t>(v.lineCount));
  FadeTextOut();
  gfx::RestoreScreen(state::XmsMem);
  v.stepWidth = StepWidth(v.lineCount);
  v.barRight = static_cast<uint16_t>(kBarLeft + v.stepWidth);
  v.barLeft = kBarLeft;
  gfx::SetDacEntry(kFlashColour, 0, 0, 0);
  DrawFirstPage();
  platform::OpenScreenText(PageText(v, 1, kFirstPageLines));
  DrawBar(kBarLeft, v.barRight, kFlashColour);
  v.lastLine = kFirstPageLines;
  // A text that fits the first page has no further page to turn to.
  v.atEnd = v.lineCount <= kFirstPageLines;
  FadeTextIn();
  DrawBar(kBarLeft, v.barRight, kRestingBarColour);
}

void Leave(const Viewer& v) {
  platform::CloseScreenText();
  ErasePointerAtMouse();
  gfx::SetDacEntry(kFlashColour, 63, 63, 0);
  DrawBar(static_cast<uint16_t>(v.barRight - v.stepWidth), v.barRight, kFlashColour);
  if (state::barTookOver) return;
  FadeTextOut();
  gfx::RestoreScreen(state::StatSav);
  DrawPointerAtMouse();
  FadeTextIn();
}

}  // namespace

// Pages: 1..13, then twelve a page, the rest on the last one.
uint16_t ArticlePageCount(uint16_t lineCount) {
  if (lineCount <= kFirstPageLines) return 1;
  return static_cast<uint16_t>(1 + (lineCount - kFirstPageLines + kPageLines - 1) / kPageLines);
}

void ShowArticle(std::span<const uint8_t> text, uint16_t lineCount, std::string_view fileName, std::string_view author,
                 std::string_view title) {
  Viewer v;
  v.lineCount = std::min(lineCount, kLastLineSlot);
  v.fileName = fileName;
  v.author = author;
  v.title = title;
  Open(v, text);
  for (;;) {
    gfx::PollMouse();
    DrawPointerAtMouse();
    gfx::WaitRetraceOrInput();
    ArrowChoice command = ArrowButtons(v.lastLine, v.lineCount);
    if (platform::KeyWaiting()) {
      platform::TakeKey();
      const uint8_t scanCode = platform::ReadPort60();
      if (scanCode == platform::scan::kS) SaveArticle(v.fileName, v.author, v.title, v.lineCount);
      if (scanCode == platform::scan::kRight) command = ArrowChoice::Forward;
      if (scanCode == platform::scan::kLeft) command = ArrowChoice::Back;
    }
    // Any page but the first has one before it (a last page of a text under
    // 25 lines included). A back turn uses up the pass's command, so a Right
    // key read with the pointer at the left edge does not undo it.
    if ((PointerAtPageEdge(PageEdge::Left) || command == ArrowChoice::Back) && v.lastLine > kFirstPageLines) {
      TurnBack(v);
      command = ArrowChoice::None;
    }
    if (PointerAtPageEdge(PageEdge::Right) || command == ArrowChoice::Forward) TurnForward(v);
    BottomBar(BarMode::AllButtons);
    ErasePointerAtMouse();
    if (ScreenClosing()) break;
  }
  Leave(v);
}

void OpenArticle(const issue::CatalogueEntry& entry) {
  issue::ReadText(issue::dataFile, {state::TextBuffer, state::kTextBufferBytes}, entry.offset, entry.byteCount);
  ShowArticle({state::TextBuffer, entry.byteCount}, entry.lineCount, entry.fileName, entry.author, entry.title);
}

}  // namespace reader
