// The pointer-driven pieces every 640x480 screen is worked with: hover
// widgets that light an item while the pointer rests on it and answer
// whether it was clicked, the arrow buttons, the bottom bar of three image
// buttons, and the two text flashes that soften screen changes.
//
// A caller hands an item to a widget only while the pointer is inside the
// item's rectangle (inclusive on all four sides) and the pointer is on the
// screen at MouseState's position. The widget leaves the pointer drawn at
// MouseState's position when it returns.
#pragma once

#include <cstdint>
#include <string_view>

namespace reader {

// Colours of the menu screens.
inline constexpr uint8_t kTextColour = 254;
inline constexpr uint8_t kFlashColour = 253;
inline constexpr uint8_t kLitLabelColour = 251;

// A main-menu label: drawn in 251 while the pointer stays inside, back in
// 254 when it leaves. True on a left click.
bool HoverLabel(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, std::string_view label);
// A list row: black on a 254 bar from y1 - 1 to y1 + 17 while the pointer
// stays inside; the screen under it comes back from RowUnderlay. True on a
// left click.
bool HoverRow(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, std::string_view rowText);
// A button: the lit image (width x height bytes, row by row) over the
// rectangle while the pointer stays inside; the screen under it is kept in
// background. True on a left click.
bool ImageButton(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, const uint8_t* image, uint8_t* background);

// The pointer drawn or erased at MouseState's position.
void DrawPointerAtMouse();
void ErasePointerAtMouse();
// MouseState's position inside the rectangle, all four sides included.
bool PointerInRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
// The zones at the screen's left and right edges that turn the pages of the
// article viewer and of long lists: x <= 3 or x >= 620, y 100..350.
enum class PageEdge : uint8_t { Left, Right };
bool PointerAtPageEdge(PageEdge edge);

// The end of a screen's pass: the right button is down, Esc is down (port
// 60h), or a bottom-bar screen has finished (unwindToMenu).
bool ScreenClosing();

enum class ArrowChoice : uint8_t { None, Back, Forward };
// The back arrow is offered while position > 13, the forward arrow while
// position < limit.
ArrowChoice ArrowButtons(uint16_t position, uint16_t limit);

// Which bottom-bar buttons a screen offers: a screen does not offer itself.
enum class BarMode : uint8_t {
  AllButtons = 0,
  WithoutPictures = 1,  // the pictures list
  WithoutMusic = 2,     // the music menu
};
// The pictures list, the music menu and the exit, for a pointer on one of
// the three buttons. After the pictures list or the music menu every open
// screen unwinds to the main menu (unwindToMenu); the exit button shuts the
// program down. The row and button widgets run state::hoverPassHook each
// pass.
void BottomBar(BarMode mode);

// Dims the text colours 254 and 253 over 21 retraces, and brings them back.
void FadeTextOut();
void FadeTextIn();

}  // namespace reader
