// The emulated machine as a whole: its one instance, the settings it was
// started with, and its power-on state. Each device lives in a file of its
// own: video.cpp, keyboard.cpp, mouse_driver.cpp, xms.cpp, speaker.cpp,
// sound_device.cpp, and clock.cpp for time and the retraces.
#include "platform/machine/machine.h"

#include <cstring>
#include <utility>

namespace platform {

Machine machine;
MachineSettings settings;
std::unique_ptr<Host> host;

namespace {
bool outputLost = false;
}  // namespace

void NoteOutputLost() { outputLost = true; }
bool OutputLost() { return outputLost; }

namespace {

// memset, since a fill built with the sanitizers checks every byte.
void ClearToSize(std::vector<uint8_t>& memory, size_t size) {
  memory.resize(size);
  std::memset(memory.data(), 0, size);
}

}  // namespace

Machine::Machine(ReusingMemories, Machine& old)
    : svgaMemory(std::move(old.svgaMemory)),
      mode13hMemory(std::move(old.mode13hMemory)),
      textMemory(std::move(old.textMemory)) {
  ClearToSize(svgaMemory, kSvgaMemoryBytes);
  ClearToSize(mode13hMemory, kBankBytes);
  ClearToSize(textMemory, kTextMemoryBytes);
}

void ResetMachine() {
  machine = Machine(Machine::ReusingMemories{}, machine);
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
