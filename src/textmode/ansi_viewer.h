// The text-mode viewer: an ANSI text rendered into a tall 80-column text
// screen and glided through by single scan lines with inertia.
#pragma once

#include <cstdint>

namespace textmode {

// The whole visit: leaves the graphics screen, shows the first `length`
// bytes of buffer in 80x25 colour text mode until Esc, and returns with the
// 640x480 screen, its palette and the mouse as they were, the pointer not
// drawn.
void ShowAnsiText(const uint8_t* buffer, uint16_t length);

// Renders the text through the terminal from the top left, attribute as it
// stands: the bytes are fed in pieces that each end after a CR, a space or
// an "m" (at most 255 characters a piece, form feeds left out), until the
// text ends or the terminal has reached row 255.
void RenderAnsiText(const uint8_t* buffer, uint16_t length);

inline constexpr uint16_t kMaxRenderedRows = 255;
inline constexpr int kScanLinesPerRow = 16;

// Shows the tall text screen from scan line `position` on: the start
// address before the retrace, the preset row scan while it lasts. Takes one
// display frame.
void SetTextScroll(uint16_t position);
// The same for a screen at rest, which waits for its retrace as a loop that
// reacts only to input (platform::WaitForRetraceOrInput) and may be held
// until a key comes; returns the retraces it took.
uint64_t SetTextScrollAtRest(uint16_t position);
void HideTextCursor();

// The glide: position in scan lines, velocity in scan lines per frame,
// frameCounter counting 0, 1, 2 for the slowing down.
struct TextScroll {
  int32_t position = 0;
  int8_t velocity = 0;
  uint8_t frameCounter = 0;
};

// A key of one frame: a character, or 0 with the scan code of an extended
// key; none when no key was waiting.
struct FrameKey {
  bool present = false;
  uint8_t character = 0;
  uint8_t scanCode = 0;
};

// One frame of the scroll loop after the display was set: the key acts, the
// position moves by the velocity, the velocity slows by one every third
// frame, and the position is held within 0..(maxRow - 25) * 16. True when
// the key was Esc.
bool StepTextScroll(TextScroll& scroll, const FrameKey& key, uint16_t maxRow);

}  // namespace textmode
