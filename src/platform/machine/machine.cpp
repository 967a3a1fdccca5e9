// The emulated machine as a whole: its one instance, the settings it was
// started with, and its power-on state. Each device lives in a file of its
// own: video.cpp, keyboard.cpp, mouse.cpp, xms.cpp, speaker.cpp, and
// clock.cpp for time and the retraces.
#include "platform/machine.h"

namespace platform {

Machine machine;
MachineSettings settings;
std::unique_ptr<Backend> backend;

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

}  // namespace platform
