// Time on the emulated machine: the clock, the retraces of the two VGA
// timings with their latches, and the waits that let time pass.
#include <algorithm>
#include <vector>

#include "platform/machine/machine.h"

namespace platform {

namespace {

// The frame goes to whatever host there is.
void PresentFrame() {
  if (backend) backend->Present();
}

std::vector<RetraceHook> startHooks;
std::vector<RetraceHook> endHooks{PresentFrame};

// By index: a hook may add another.
void RunHooks(const std::vector<RetraceHook>& hooks) {
  for (size_t i = 0; i < hooks.size(); ++i) hooks[i]();
}

// The start address is latched as the retrace begins, the DAC and the
// preset row scan as it ends, when the frame is shown: a palette step
// written just after a retrace wait returns is seen in that very frame, as
// on a VGA, whose DAC is read live while the next frame is drawn.
// A close request's Esc is held and refilled after the hooks, which may
// have made one.
void OnRetraceStart() {
  machine.shownStartAddress = machine.crtcStartAddress;
  machine.nextRetraceEnd = machine.now + RetraceDuration(machine.mode);
  ++machine.frameCounter;
  RunHooks(startHooks);
  HoldEscForCloseRequest();
  RefillEscForCloseRequest();
}

void PresentDueFrame() {
  if (!machine.frameDue) return;
  machine.frameDue = false;
  RunHooks(endHooks);
}

// The latches always close at the retrace end, so the timing of everything
// shown is the same; the frame itself goes out only at a point where the
// program waits. On a PC a pointer erased and drawn again within a few
// microseconds was practically never seen half done; a window that showed
// every retrace end would show each one that fell in between.
void OnRetraceEnd() {
  machine.shownDac = machine.dac;
  machine.shownRowScan = machine.presetRowScan;
  machine.displayedStartAddress = machine.shownStartAddress;
  machine.nextRetraceEnd = -1;
  machine.frameDue = true;
  if (machine.waiting) PresentDueFrame();
}

// While one lives the program waits: a frame left due while it was busy is
// shown as the wait begins, and every retrace end in the wait at once.
class Waiting {
 public:
  Waiting() : outer_(machine.waiting) {
    machine.waiting = true;
    PresentDueFrame();
  }
  ~Waiting() { machine.waiting = outer_; }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;

 private:
  bool outer_;
};

// In a real window the program may have been busy for longer than a frame
// (decoding a picture, say): the missed retraces are skipped, not replayed.
void CatchUpWithRealTime() {
  const Nanos real = backend->Clock();
  if (real - machine.now > 2 * RetracePeriod(machine.mode)) {
    machine.now = real;
    if (machine.nextRetraceEnd >= 0 && machine.nextRetraceEnd < real) OnRetraceEnd();
    ScheduleRetraceAfter(real);
  }
}

// In a real window: the real time, or the clock where it ran a little
// ahead (past a retrace end taken early).
Nanos RealTimeNow() { return std::max(machine.now, backend->Clock()); }

Nanos NextRetraceEdge() {
  return machine.nextRetraceEnd >= 0 ? std::min(machine.nextRetraceStart, machine.nextRetraceEnd)
                                     : machine.nextRetraceStart;
}

}  // namespace

void AddRetraceHook(RetraceEdge edge, RetraceHook hook) {
  std::vector<RetraceHook>& hooks = edge == RetraceEdge::Start ? startHooks : endHooks;
  if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

Nanos RetracePeriod(DisplayMode mode) {
  // 70.086 Hz for the 400-line timings, 59.94 Hz for 640x480.
  return mode == DisplayMode::Svga640x480 ? Nanos{16'683'350} : Nanos{14'268'184};
}

Nanos RetraceDuration(DisplayMode mode) { return RetracePeriod(mode) / 10; }

// Retraces start at retracePhase plus whole periods of the mode.
Nanos RetraceStartAfter(Nanos time) {
  const Nanos period = RetracePeriod(machine.mode);
  const Nanos phase = machine.retracePhase;
  return phase + ((time - phase) / period + 1) * period;
}

void ScheduleRetraceAfter(Nanos time) { machine.nextRetraceStart = RetraceStartAfter(time); }

void EnterMode(DisplayMode mode) {
  machine.mode = mode;
  machine.nextRetraceEnd = -1;
  if (backend && backend->RealTime()) {
    // In a window the new timing starts with a retrace at the mode set, so
    // the new mode is on the screen a tenth of a frame later instead of up
    // to a frame and a tenth, and no mode change leaves the window a frame
    // behind.
    machine.retracePhase = machine.now % RetracePeriod(mode);
    machine.nextRetraceStart = machine.now;
    return;
  }
  // On the virtual clock the next retrace comes at the next whole period.
  ScheduleRetraceAfter(machine.now);
}

// A key released after a close request must not let go of the held Esc.
void PumpHost() {
  if (backend) backend->PumpEvents();
  HoldEscForCloseRequest();
}

namespace {

// In a window the clock sleeps to retrace starts and to the end of a timed
// wait, never to a retrace end: the end is handled as soon as the clock
// passes it, so the frame the program finished is shown at once, and a
// loop that waits once a frame wakes once a frame. `sleepToUntil` false
// leaves the last stretch unslept too (a wait for the retrace's end).
void AdvanceThrough(Nanos until, bool sleepToUntil) {
  const bool realTime = backend && backend->RealTime();
  if (realTime) CatchUpWithRealTime();
  while (true) {
    const Nanos edge = NextRetraceEdge();
    if (edge > until) break;
    const bool retraceEnd = edge == machine.nextRetraceEnd;
    if (realTime && !retraceEnd) backend->SleepUntil(edge);
    machine.now = edge;
    if (retraceEnd) {
      OnRetraceEnd();
    } else {
      ScheduleRetraceAfter(edge);
      OnRetraceStart();
    }
  }
  if (realTime && sleepToUntil) backend->SleepUntil(until);
  machine.now = std::max(machine.now, until);
}

}  // namespace

void AdvanceTo(Nanos until) { AdvanceThrough(until, true); }

// A few polls between two waits belong to the program's work (a pass that
// erased the pointer reads port 60h); from the kPollsBeforeIdle-th on, the
// loop only polls and so waits for input.
void PollTick() {
  PumpHost();
  const bool realTime = backend && backend->RealTime();
  const bool idle = machine.pollsSinceWait >= kPollsBeforeIdle - 1;
  if (!idle) {
    ++machine.pollsSinceWait;
    // In a window the poll takes the real time that passed, never sleeps:
    // the clock may be a little ahead, past a retrace end taken early.
    AdvanceThrough(realTime ? RealTimeNow() : machine.now + kPollQuantum, false);
    return;
  }
  Waiting waiting;
  if (!realTime) {
    AdvanceTo(machine.now + kPollQuantum);
    return;
  }
  // In a real window a loop that only polls would spin a core: it sleeps
  // until the next retrace edge, when the screen can change, or until the
  // host has input, so a key or a mouse move is seen within a retrace; the
  // next few polls run without sleeping.
  machine.pollsSinceWait = 0;
  AdvanceThrough(RealTimeNow(), false);
  // The retrace end ahead, and with it the frame, is taken at once: the
  // loop then sleeps once a frame, to the next retrace start or input.
  if (machine.nextRetraceEnd >= 0) AdvanceThrough(machine.nextRetraceEnd, false);
  backend->IdleUntil(machine.nextRetraceStart);
  PumpHost();
  AdvanceThrough(RealTimeNow(), false);
}

void WaitForRetrace() {
  Waiting waiting;
  PumpHost();
  machine.pollsSinceWait = 0;
  // The next start strictly after now: a wait begun at a retrace's start
  // returns at the following one. In a real window "now" is the real time
  // when the program was busy for a while: the clock catches up first, so
  // the wait still ends at the start of a retrace that began after the call.
  const Nanos from = backend && backend->RealTime() ? RealTimeNow() : machine.now;
  AdvanceTo(RetraceStartAfter(from));
  PumpHost();
}

void WaitForRetraceEnd() {
  Waiting waiting;
  PumpHost();
  machine.pollsSinceWait = 0;
  if (machine.nextRetraceEnd >= 0) AdvanceThrough(machine.nextRetraceEnd, false);
}

void WaitMilliseconds(uint32_t ms) {
  Waiting waiting;
  PumpHost();
  machine.pollsSinceWait = 0;
  AdvanceTo(machine.now + Nanos{ms} * 1'000'000);
}

}  // namespace platform
