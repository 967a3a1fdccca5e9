// The emulated machine as a whole: its one instance, the settings it was
// started with, and its power-on state. Each device lives in a file of its
// own: video.cpp, keyboard.cpp, mouse_driver.cpp, xms.cpp, speaker.cpp,
// sound_device.cpp, and clock.cpp for time and the retraces.
#include "platform/machine/machine.h"

namespace platform {

Machine machine;
MachineSettings settings;
std::unique_ptr<Host> host;

namespace {
bool outputLost = false;
}  // namespace

void NoteOutputLost() { outputLost = true; }
bool OutputLost() { return outputLost; }

void ResetMachine() {
  machine = Machine{};
  machine.mousePresent = settings.mousePresent;
  machine.xmsPresent = settings.xmsPresent;
  machine.xmsReportedKb = settings.xmsReportedKb;
  LoadDefaultTextPalette(machine.dac);
  machine.shownDac = machine.dac;
  BlankTextMemory(80 * 25);  // the screen the program starts on
  ScheduleRetraceAfter(0);
}

void LatchShownState() {
  machine.shownDac = machine.dac;
  machine.shownStartAddress = machine.crtcStartAddress;
  machine.displayedStartAddress = machine.crtcStartAddress;
  machine.shownRowScan = machine.presetRowScan;
}

uint8_t* SvgaMemory() {
  // Its holder may write anywhere at any time: every frame compares it all.
  machine.svgaHandedWhole = true;
  return machine.svgaMemory.data();
}

uint64_t FrameCount() { return machine.frameCounter; }

void RestartFrameCount() { machine.frameCounter = 0; }

Nanos MachineTime() { return machine.now; }

}  // namespace platform
