// The machine for code that embeds it without the program's start: mkissue
// export composes the reader's display to write pictures, the benchmarks
// measure composing and presenting. They reset the machine, set the shown
// state, and compose a frame from it; nothing else of the machine's inside
// is theirs to touch.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/video.h"

namespace platform {

// Resets the machine to its power-on state: text mode, the default palette
// latched, the clock at 0, no frame shown yet.
void ResetMachine();

// The display as 8-bit RGB, width x height x 3, row-major.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};
// Composes what the display shows: the mode's memory through the DAC as the
// last retrace latched it (text mode at 720x400 with 9-dot cells, the
// latched start address and row scan, and the blink phase of the frame
// count).
void ComposeFrame(Frame& frame);

// The shown state set at once, as the next retrace would latch it: the DAC,
// and in text mode the CRTC start address and the preset row scan.
void LatchShownState();
// All of video memory in 640x480, the five banks one after another (pixel
// (x, y) at y * 640 + x), for filling a screen without the banked window.
uint8_t* SvgaMemory();
// Retraces since the reset (the blink phase), and that count back to 0.
uint64_t FrameCount();
void RestartFrameCount();
// The machine's clock: virtual time, or the real time a window caught up to.
Nanos MachineTime();

// The hosts a build has, by the name ZELTO_HOST gives them; null for a
// name the build has not.
std::unique_ptr<Host> MakeHost(const std::string& name);

// A frame as a PNG file, or into an open file; false when it cannot be
// written.
bool WritePng(const std::string& path, const Frame& frame);
bool WritePng(std::FILE* file, const Frame& frame);

// Benchmarks of the sound device: the host's clock when the first tick
// of the module that Play started was handed to the device (-1 until then);
// the longest a host callback took to get its samples, waiting for the
// lock included; the processor time the host callbacks took so far.
Nanos FirstSamplesOfPlayAt();
Nanos LongestSoundFill();
Nanos SoundFillCpu();

}  // namespace platform
