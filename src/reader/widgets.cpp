#include "reader/widgets.h"

#include "gfx/fonts.h"
#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/palette.h"
#include "platform/keyboard.h"
#include "reader/button_images.h"
#include "reader/music_menu.h"
#include "reader/reading_screens.h"
#include "reader/screen_places.h"
#include "state/program_state.h"

namespace reader {

namespace {

constexpr uint8_t kRowTextColour = 0;
constexpr uint8_t kFirstPageEnd = 13;  // the back arrow shows past the first 13 lines or rows

struct Rect {
  uint16_t x1, y1, x2, y2;
};

constexpr Rect kPicturesButton = {63, 389, 241, 429};
constexpr Rect kMusicButton = {279, 390, 427, 431};
constexpr Rect kExitButton = {475, 392, 584, 429};
constexpr Rect kBackArrow = {43, 341, 89, 369};
constexpr Rect kForwardArrow = {560, 343, 607, 368};

bool PointerIn(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) { return PointerInRect(x1, y1, x2, y2); }
bool PointerIn(const Rect& r) { return PointerInRect(r.x1, r.y1, r.x2, r.y2); }

constexpr uint16_t kEdgeZoneTop = 100;
constexpr uint16_t kEdgeZoneBottom = 350;
constexpr uint16_t kLeftZoneRight = 3;
constexpr uint16_t kRightZoneLeft = 620;

enum class HoverEnd : uint8_t { Clicked, Cancelled, Left };

// The loop every widget runs once its item is lit: one pass per retrace
// until a button, Esc, or the pointer leaving ends it. The item is unlit
// with the pointer off the screen, and the pointer is drawn again after.
template <typename Unlight>
HoverEnd HoverUntilDone(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, bool runsPassHook, Unlight unlight) {
  for (;;) {
    gfx::PollMouse();
    DrawPointerAtMouse();
    // The music menu's meter moves with the music, input or not.
    const bool passHook = runsPassHook && state::hoverPassHook;
    if (passHook) {
      gfx::WaitRetrace();
      state::hoverPassHook();
    } else {
      gfx::WaitRetraceOrInput();
    }
    HoverEnd end = HoverEnd::Left;
    if (gfx::MouseState.left) {
      end = HoverEnd::Clicked;
    } else if (gfx::MouseState.right || platform::ReadPort60() == platform::scan::kEsc) {
      end = HoverEnd::Cancelled;
    }
    ErasePointerAtMouse();
    if (end == HoverEnd::Left && PointerIn(x1, y1, x2, y2)) continue;
    unlight();
    DrawPointerAtMouse();
    return end;
  }
}

// Widgets light their item with the pointer taken off the screen, so that
// neither the lit item nor a saved underlay ever holds a piece of it.
template <typename Light>
void LightWithoutPointer(Light light) {
  ErasePointerAtMouse();
  light();
}

}  // namespace

void DrawPointerAtMouse() { gfx::DrawPointer(gfx::MouseState.x, gfx::MouseState.y); }
void ErasePointerAtMouse() { gfx::ErasePointer(gfx::MouseState.x, gfx::MouseState.y); }

bool PointerInRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  const gfx::MouseStateRecord& m = gfx::MouseState;
  return m.x >= x1 && m.x <= x2 && m.y >= y1 && m.y <= y2;
}

bool PointerAtPageEdge(PageEdge edge) {
  const gfx::MouseStateRecord& m = gfx::MouseState;
  if (m.y < kEdgeZoneTop || m.y > kEdgeZoneBottom) return false;
  return edge == PageEdge::Left ? m.x <= kLeftZoneRight : m.x >= kRightZoneLeft;
}

bool ScreenClosing() {
  return gfx::MouseState.right || platform::ReadPort60() == platform::scan::kEsc || state::unwindToMenu;
}

bool HoverLabel(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, std::string_view label) {
  LightWithoutPointer([&] { gfx::DrawLabel(x1, y1, kLitLabelColour, label, gfx::LabelFont); });
  const HoverEnd end =
      HoverUntilDone(x1, y1, x2, y2, false, [&] { gfx::DrawLabel(x1, y1, kTextColour, label, gfx::LabelFont); });
  return end == HoverEnd::Clicked;
}

bool HoverRow(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, std::string_view rowText) {
  const auto top = static_cast<uint16_t>(y1 - 2);
  const auto bottom = static_cast<uint16_t>(y2 + 1);
  LightWithoutPointer([&] {
    gfx::SaveRect(x1, top, x2, bottom, state::RowUnderlay);
    gfx::DrawHLine(static_cast<uint16_t>(x1 + 1), x2, static_cast<uint16_t>(y1 - 1), kTextColour);
    gfx::DrawHLine(static_cast<uint16_t>(x1 + 1), x2, y1, kTextColour);
    gfx::DrawTextOpaque(x1, y1, kRowTextColour, kTextColour, 1, 1, rowText);
    gfx::DrawHLine(static_cast<uint16_t>(x1 + 1), x2, static_cast<uint16_t>(y1 + 17), kTextColour);
  });
  const HoverEnd end =
      HoverUntilDone(x1, y1, x2, y2, true, [&] { gfx::RestoreRect(x1, top, x2, bottom, state::RowUnderlay); });
  if (end == HoverEnd::Cancelled) state::hoverPassHook = nullptr;
  return end == HoverEnd::Clicked;
}

bool ImageButton(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, const uint8_t* image, uint8_t* background) {
  LightWithoutPointer([&] {
    gfx::SaveRect(x1, y1, x2, y2, background);
    gfx::RestoreRect(x1, y1, x2, y2, image);
  });
  const HoverEnd end = HoverUntilDone(x1, y1, x2, y2, true, [&] { gfx::RestoreRect(x1, y1, x2, y2, background); });
  if (end != HoverEnd::Left) state::hoverPassHook = nullptr;
  return end == HoverEnd::Clicked;
}

ArrowChoice ArrowButtons(uint16_t position, uint16_t limit) {
  ArrowChoice choice = ArrowChoice::None;
  const Rect& back = kBackArrow;
  if (position > kFirstPageEnd && PointerIn(back) &&
      ImageButton(back.x1, back.y1, back.x2, back.y2, kBackArrowImage, state::ButtonUnderlay))
    choice = ArrowChoice::Back;
  const Rect& forward = kForwardArrow;
  if (position < limit && PointerIn(forward) &&
      ImageButton(forward.x1, forward.y1, forward.x2, forward.y2, kForwardArrowImage, state::ButtonUnderlay))
    choice = ArrowChoice::Forward;
  return choice;
}

namespace {

bool ButtonClicked(const Rect& r, const uint8_t* image) {
  return PointerIn(r) && ImageButton(r.x1, r.y1, r.x2, r.y2, image, state::ButtonUnderlay);
}

// A bottom-bar screen owns the display while it runs; afterwards every
// screen below it unwinds to the main menu.
void RunBarScreen(void (*screen)()) {
  state::barTookOver = true;
  screen();
  gfx::MouseState.right = false;
  state::unwindToMenu = true;
}

}  // namespace

void BottomBar(BarMode mode) {
  if (mode != BarMode::WithoutPictures && ButtonClicked(kPicturesButton, kPicturesButtonImage)) {
    RunBarScreen(ShowPicturesList);
    return;
  }
  if (mode != BarMode::WithoutMusic && ButtonClicked(kMusicButton, kMusicButtonImage)) {
    RunBarScreen(MusicMenu);
    return;
  }
  if (ButtonClicked(kExitButton, kExitButtonImage)) state::Shutdown();
}

void FadeTextOut() {
  uint8_t red = 63, green = 63;
  for (uint8_t n = 63; n != 0; n = static_cast<uint8_t>(n - 3)) {
    gfx::SetDacEntry(kTextColour, red, green, n);
    gfx::SetDacEntry(kFlashColour, n, n, 0);
    gfx::WaitRetrace();
    if (n > 11) red = static_cast<uint8_t>(red - 3);
    if (n > 7) green = static_cast<uint8_t>(green - 3);
  }
}

void FadeTextIn() {
  uint8_t red = 10, green = 8;
  for (uint8_t n = 1; n != 64; n = static_cast<uint8_t>(n + 3)) {
    gfx::SetDacEntry(kTextColour, red, green, n);
    gfx::SetDacEntry(kFlashColour, n, n, 0);
    gfx::WaitRetrace();
    if (n > 10) red = static_cast<uint8_t>(red + 3);
    if (n > 7) green = static_cast<uint8_t>(green + 3);
  }
}

namespace {
ClickPoint Middle(const Rect& r) {
  return {static_cast<uint16_t>((r.x1 + r.x2) / 2), static_cast<uint16_t>((r.y1 + r.y2) / 2)};
}
}  // namespace

ClickPoint PicturesButtonPoint() { return Middle(kPicturesButton); }
ClickPoint MusicButtonPoint() { return Middle(kMusicButton); }

}  // namespace reader
