#include "textmode/ansi_viewer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/palette.h"
#include "gfx/screen_store.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "state/program_state.h"
#include "textmode/ansi_terminal.h"

namespace textmode {

namespace {

constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kEnter = 0x0D;

constexpr int kLineStep = 3;
constexpr int kPageStep = 16;
constexpr int kNearEdgePageStep = 6;
constexpr int32_t kPgUpFarFromTop = 10 * kScanLinesPerRow;
constexpr uint8_t kFramesPerSlowdown = 3;

constexpr uint8_t kCursorOff = 0x20;  // cursor start line with bit 5: no cursor

bool EndsPiece(uint8_t byte) { return byte == kCarriageReturn || byte == ' ' || byte == 'm'; }

FrameKey ReadKey() {
  FrameKey key;
  key.present = true;
  key.character = platform::TakeKey();
  // The scan code of an extended key comes as a second value; left untaken, it would read as a
  // character next time.
  if (key.character == 0) key.scanCode = platform::TakeKey();
  return key;
}

FrameKey PollKey() { return platform::KeyWaiting() ? ReadKey() : FrameKey{}; }

int8_t HeldVelocity(int velocity) { return static_cast<int8_t>(std::clamp(velocity, -128, 127)); }

void ApplyKey(TextScroll& scroll, const FrameKey& key, uint16_t maxRow, int32_t bottom) {
  if (!key.present) return;
  // Enter stops the glide where it is.
  if (key.character == kEnter) {
    scroll.velocity = 0;
    return;
  }
  if (key.character != 0) return;
  int velocity = scroll.velocity;
  switch (key.scanCode) {
    case platform::scan::kHome:
      scroll.velocity = 0;
      scroll.position = 0;
      return;
    case platform::scan::kEnd:
      scroll.velocity = 0;
      scroll.position = bottom;
      return;
    // Steps add to the velocity, so repeated presses speed the glide up and the opposite key
    // brakes it.
    case platform::scan::kUp: velocity -= kLineStep; break;
    case platform::scan::kDown: velocity += kLineStep; break;
    case platform::scan::kPgUp: velocity -= scroll.position > kPgUpFarFromTop ? kPageStep : kNearEdgePageStep; break;
    case platform::scan::kPgDn: {
      // Five rows above the bottom, as an unsigned 16-bit value: for texts
      // of 26 to 29 rows it is very large, and PgDn always adds 16.
      const auto farFromBottom = static_cast<uint16_t>((maxRow - 30) * kScanLinesPerRow);
      velocity += scroll.position < farFromBottom ? kPageStep : kNearEdgePageStep;
      break;
    }
    default: return;
  }
  scroll.velocity = HeldVelocity(velocity);
}

// Until a key reads as Esc; extended keys are read whole.
void WaitForEsc() {
  while (ReadKey().character != platform::scan::kEscCharacter) {
  }
}

void ScrollUntilEsc(uint16_t maxRow) {
  TextScroll scroll;
  bool leaving = false;
  while (!leaving) {
    const auto position = static_cast<uint16_t>(scroll.position);
    if (scroll.velocity != 0) {
      SetTextScroll(position);
    } else {
      // At rest a pass changes nothing but the slowdown count, which goes
      // on through retraces the screen was held for as if each had had its
      // pass: a glide started later slows down at the same frames.
      const uint64_t extra = SetTextScrollAtRest(position) - 1;
      scroll.frameCounter = static_cast<uint8_t>((scroll.frameCounter + extra) % kFramesPerSlowdown);
    }
    leaving = StepTextScroll(scroll, PollKey(), maxRow);
  }
}

// Keeps the graphics palette during the visit, because SavePalette puts the text colours into
// SavedPalette.
std::array<uint8_t, 768> graphicsPalette{};

}  // namespace

namespace {

// The start address before the retrace, the row scan while it lasts; at
// rest the retrace wait is the one that may hold. The retraces it took.
uint64_t ShowScrollPosition(uint16_t position, bool atRest) {
  platform::SetCrtcStartAddress(static_cast<uint16_t>(position / kScanLinesPerRow * kTextColumns));
  uint64_t retraces = 1;
  if (atRest)
    retraces = platform::WaitForRetraceOrInput();
  else
    platform::WaitForRetrace();
  platform::SetPresetRowScan(static_cast<uint8_t>(position % kScanLinesPerRow));
  platform::WaitForRetraceEnd();
  return retraces;
}

}  // namespace

void SetTextScroll(uint16_t position) { ShowScrollPosition(position, false); }

uint64_t SetTextScrollAtRest(uint16_t position) { return ShowScrollPosition(position, true); }

void HideTextCursor() { platform::SetCursorShape(kCursorOff, 0); }

bool StepTextScroll(TextScroll& scroll, const FrameKey& key, uint16_t maxRow) {
  const int32_t bottom = (int32_t(maxRow) - kScreenRows) * kScanLinesPerRow;
  ApplyKey(scroll, key, maxRow, bottom);
  scroll.position += scroll.velocity;
  // One press of Down from rest with the counter at 0 moves 3, 3, 3, 2, 2, 2, 1, 1, 1: 18 scan
  // lines in all.
  if (++scroll.frameCounter == kFramesPerSlowdown) {
    scroll.frameCounter = 0;
    if (scroll.velocity > 0) --scroll.velocity;
    if (scroll.velocity < 0) ++scroll.velocity;
  }
  // The bottom is checked before the top: for a text of fewer than 25 rows bottom is negative, and
  // the second check brings the position back to 0.
  if (scroll.position > bottom) {
    scroll.position = bottom;
    scroll.velocity = 0;
  }
  if (scroll.position < 0) {
    scroll.position = 0;
    scroll.velocity = 0;
  }
  return key.present && key.character == platform::scan::kEscCharacter;
}

void RenderAnsiText(const uint8_t* buffer, uint16_t length) {
  // The terminal still holds the height of the previous text, which could end the loop at once.
  AnsiTerminal.maxRow = 0;
  AnsiSetCursor(1, 1);
  std::array<char, kMaxParameterChars> piece;
  uint16_t j = 0;
  // The height is checked between pieces, so a piece that has begun is output to its end.
  while (j < length && AnsiTerminal.maxRow < kMaxRenderedRows) {
    size_t fill = 0;
    uint8_t byte = 0;
    do {
      byte = buffer[j++];
      // A form feed would send the cursor home in the middle of the text. Once the piece is full,
      // further bytes up to its end are read but dropped.
      if (byte != kFormFeed && fill < piece.size()) piece[fill++] = static_cast<char>(byte);
    } while (!EndsPiece(byte) && j < length);
    AnsiWriteString(std::string_view(piece.data(), fill));
  }
}

void ShowAnsiText(const uint8_t* buffer, uint16_t length) {
  // The palette is read before the fade changes it, and the pointer is erased before the screen is
  // saved, so that it is not part of the stored picture.
  gfx::ReadPalette(graphicsPalette);
  gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y);
  gfx::SaveScreen(state::PicBuf);
  gfx::FadeToBlack();

  gfx::SetVideoMode(3);
  HideTextCursor();
  // RenderAnsiText leaves the attribute alone, so colours of the previous text would carry over.
  AnsiTerminal.textAttribute = 0x07;
  // The text-mode colours the mode set loaded are what the fade-in aims at;
  // the text is built on a black display.
  gfx::SavePalette();
  gfx::BlackOut();
  RenderAnsiText(buffer, length);
  gfx::FadeIn();

  const uint16_t maxRow = AnsiTerminal.maxRow;
  if (maxRow <= kScreenRows) {
    WaitForEsc();
  } else {
    ScrollUntilEsc(maxRow);
  }
  // Drops one key that is still waiting, so that the next screen does not get it.
  if (platform::KeyWaiting()) (void)ReadKey();

  gfx::FadeToBlack();
  // Takes back the scroll offset while the display is black.
  SetTextScroll(0);
  // The last FadeIn aims at SavedPalette, so the graphics colours must be back in it by then.
  gfx::SavedPalette = graphicsPalette;
  gfx::SetSvgaMode(0x101);
  (void)gfx::InitMouse();
  gfx::BlackOut();
  gfx::RestoreScreen(state::PicBuf);
  gfx::FadeIn();
}

}  // namespace textmode
