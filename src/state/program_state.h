// The state the whole program shares for its whole run: the music state, the
// two flags and the hover hook that coordinate nested screens, the six
// screen stores and the five heap buffers. The start-up (app) fills it and
// the shutdown releases it; the screens of reader, sound and textmode read
// and set it. It sits below all of them, so none of them needs to reach up
// into app.
#pragma once

#include <cstddef>
#include <cstdint>

namespace state {

inline constexpr uint8_t kMusicFirstTrack = 1;
inline constexpr uint8_t kMusicSecondTrack = 2;
inline constexpr uint8_t kMusicNone = 3;

extern uint8_t musicState;
// A bottom-bar screen has finished: every open loop ends and the main menu
// repaints from GalSav.
extern bool unwindToMenu;
// A bottom-bar screen owns the display: inner screens neither save nor restore.
extern bool barTookOver;
// Set by a screen whose display must keep moving while a row or button
// widget holds the loop (the music menu with music playing: its VU meter);
// those widgets run it once a pass, right after the pass's retrace wait.
// Null otherwise. Widgets drop it on the ways out that end that screen, and
// the article viewer and the lists drop it when they open, so it never
// draws over another screen.
using HoverPassHook = void (*)();
extern HoverPassHook hoverPassHook;

// Screen store handles, allocated in this order.
extern uint16_t XmsMem;      // the menu picture as decoded, without labels
extern uint16_t StatSav;     // the screen under the article viewer
extern uint16_t MenuSav;     // the screen under a section list opened from the menu
extern uint16_t GalSav;      // the finished main menu with its labels
extern uint16_t PicBuf;      // the screen under a gallery picture or the text-mode viewer
extern uint16_t SubListSav;  // the screen under a nested section list

inline constexpr size_t kButtonUnderlayBytes = 8000;
inline constexpr size_t kTextBufferBytes = 40000;
inline constexpr size_t kStripBufferBytes = 10000;
inline constexpr size_t kLineBufferBytes = 50000;
inline constexpr size_t kRowUnderlayBytes = 20000;

extern uint8_t* ButtonUnderlay;
extern uint8_t* TextBuffer;
extern uint8_t* StripBuffer;
extern uint8_t* LineBuffer;
extern uint8_t* RowUnderlay;

// The program's shutdown, which takes everything down in its fixed order and
// ends the process with exit code 0. The application installs it at start;
// the bottom bar's exit button calls it through Shutdown. Without an
// installed shutdown (a test of a single screen) the process just ends with
// exit code 0.
using ShutdownRoutine = void (*)();
void InstallShutdown(ShutdownRoutine routine);
[[noreturn]] void Shutdown();

}  // namespace state
