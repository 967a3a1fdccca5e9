// Time on the machine: the vertical retrace the screens wait for (input
// status port 3DAh) and the millisecond wait of the run-time library.
#pragma once

#include <cstdint>

#include "platform/video.h"

namespace platform {

// Time in nanoseconds since Start, virtual or real depending on the host.
using Nanos = int64_t;
inline constexpr Nanos kSecond = 1'000'000'000;

// The retrace periods of the two VGA timings the program uses.
Nanos RetracePeriod(DisplayMode mode);
// The vertical retrace lasts this share of a frame (about 45 of 449 lines).
Nanos RetraceDuration(DisplayMode mode);

// Returns at the start of the next vertical retrace; a wait that starts
// during a retrace returns at the following one. Text mode and mode 13h run
// at 70.086 Hz, 640x480 at 59.94 Hz.
void WaitForRetrace();

// Returns when the vertical retrace in progress has ended (input status bit
// 3 clear again); at once when none is in progress.
void WaitForRetraceEnd();

void WaitMilliseconds(uint32_t ms);

// The retrace wait of a loop whose every pass depends only on the input it
// reads and on what video memory, the DAC and the video registers hold (the
// main menu, a list, the article viewer): returns at the next retrace start,
// as WaitForRetrace. When no input has come in the last two passes and the
// machine is as it was at the last such wait, the next pass would do just
// what the last one did. A real-time host then holds the program here until
// input comes instead of waking it at every retrace; the retraces go on
// being counted and their frames shown, and a script's next command or the
// frame limit ends the hold at its retrace. Headless it is WaitForRetrace.
// Returns the retraces that started meanwhile: 1, or more when the program
// was held.
uint64_t WaitForRetraceOrInput();

// For a loop that only polls for input and changes nothing until it comes
// (the logo, a picture waiting for a click), once round the loop: by the
// same rule a real-time host holds the program here until input comes.
// Otherwise it returns at once and lets no time pass.
void AwaitInput();

// For a host: whether a display refreshing every displayPeriod shows retrace `retrace`
// of a mode retracing every retracePeriod: it does when a refresh falls
// after the retrace before it, up to this one. A mode faster than the
// display (70 Hz text mode on a 60 Hz display) drops its frames evenly,
// one in seven, and every refresh gets a new frame; a slower one shows
// every frame.
bool ShownOnDisplay(uint64_t retrace, Nanos retracePeriod, Nanos displayPeriod);

}  // namespace platform
