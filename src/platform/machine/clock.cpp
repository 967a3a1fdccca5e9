// Time on the emulated machine: the clock, the retraces of the two VGA
// timings with their latches, and the waits that let time pass.
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/machine/machine.h"

namespace platform {

void (*holdCheckFailed)(const std::string& what) = nullptr;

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
  const uint64_t eventsBefore = machine.inputEvents;
  RunHooks(startHooks);
  if (machine.inputEvents != eventsBefore) machine.inputAtRetrace = machine.frameCounter;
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

// In a real-time host the machine's clock runs as the virtual one does:
// time passes only in the program's waits and its polls' quanta, and the
// host sleeps so that the clock does not run ahead of the real one. So the
// program meets the same retraces between its waits as in a headless run,
// and a recording replays pass for pass. Where the program was busy
// (decoding a picture, say, or starved of the processor) and the clock
// fell more than two frames behind, whole periods are dropped at its next
// wait: the clock, the retrace in progress and the retrace grid move on
// together, none of those retraces is counted, and the program's own view
// of time (its retraces, a timed wait's length against them) is as if the
// stretch had taken no time, as it does headless.
void CatchUpWithRealTime() {
  if (!backend || !backend->RealTime()) return;
  const Nanos period = RetracePeriod(machine.mode);
  const Nanos behind = backend->Clock() - machine.now;
  if (behind <= 2 * period) return;
  const Nanos dropped = behind / period * period;
  machine.now += dropped;
  machine.nextRetraceStart += dropped;
  if (machine.nextRetraceEnd >= 0) machine.nextRetraceEnd += dropped;
  machine.retracePhase += dropped;
}

// In a real window: the real time, or the clock where it ran a little
// ahead (past a retrace end taken early).
Nanos RealTimeNow() { return std::max(machine.now, backend->Clock()); }

// The first retrace at which a script, the host's queued input or the
// frame limit acts.
uint64_t DueRetrace() { return std::min({machine.scriptRetrace, machine.hostInputRetrace, machine.frameLimitRetrace}); }

// Whether the clock must wait for the real time of retrace start `edge`
// while the program waits and has nothing left to latch: the blink flips,
// a script's command or the frame limit is due, or the host has gone
// without a call for as long as it allows (sleptTo: the time it last
// slept to, or where the wait began).
bool RetraceStartMatters(Nanos edge, Nanos sleptTo) {
  const uint64_t starting = machine.frameCounter + 1;
  if (machine.mode == DisplayMode::Text80x25 && starting % kBlinkHalfPeriod == 0) return true;
  return DueRetrace() <= starting || edge - sleptTo >= backend->LongestHold();
}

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

// The next retrace comes at the next whole period of the new mode, on
// every host: a retrace at the mode set itself would be one that a
// headless run does not count.
void EnterMode(DisplayMode mode) {
  machine.mode = mode;
  machine.nextRetraceEnd = -1;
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
//
// Once a whole retrace has passed within the wait, all the program wrote
// before it is latched and shown, and the retraces that follow change
// nothing until the wait is over (a long timed wait: the setup dialog's
// prompt blinks with 300 ms waits). The clock then sleeps only to those
// that do change something (RetraceStartMatters) and takes the others,
// counted and their frames handed to the host, without a sleep.
void AdvanceThrough(Nanos until, bool sleepToUntil) {
  const bool realTime = backend && backend->RealTime();
  bool startPassed = false, allLatched = false;
  Nanos sleptTo = machine.now;
  while (true) {
    const Nanos edge = NextRetraceEdge();
    if (edge > until) break;
    const bool retraceEnd = edge == machine.nextRetraceEnd;
    if (realTime && !retraceEnd && (!allLatched || RetraceStartMatters(edge, sleptTo))) {
      backend->SleepUntil(edge);
      sleptTo = edge;
      // What came in the sleep is queued now, to go in at this start.
      PumpHost();
    }
    machine.now = edge;
    if (retraceEnd) {
      OnRetraceEnd();
      allLatched = startPassed;
    } else {
      ScheduleRetraceAfter(edge);
      OnRetraceStart();
      startPassed = true;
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
// A poll lets a quantum pass on every host. In a real-time host it sleeps
// only to a retrace start it crosses (when input can come in and the screen
// change), never to the quantum's end: a loop that only polls runs through
// the quanta of a frame at once and sleeps once a frame.
void PollTick() {
  PumpHost();
  CatchUpWithRealTime();
  const bool idle = machine.pollsSinceWait >= kPollsBeforeIdle - 1;
  if (!idle) {
    ++machine.pollsSinceWait;
    AdvanceThrough(machine.now + kPollQuantum, false);
    return;
  }
  Waiting waiting;
  AdvanceThrough(machine.now + kPollQuantum, false);
}

void WaitForRetrace() {
  Waiting waiting;
  PumpHost();
  CatchUpWithRealTime();
  machine.pollsSinceWait = 0;
  // The next start strictly after now: a wait begun at a retrace's start
  // returns at the following one.
  AdvanceTo(RetraceStartAfter(machine.now));
  PumpHost();
}

void WaitForRetraceEnd() {
  Waiting waiting;
  PumpHost();
  CatchUpWithRealTime();
  machine.pollsSinceWait = 0;
  if (machine.nextRetraceEnd >= 0) AdvanceThrough(machine.nextRetraceEnd, false);
}

void WaitMilliseconds(uint32_t ms) {
  Waiting waiting;
  PumpHost();
  CatchUpWithRealTime();
  machine.pollsSinceWait = 0;
  AdvanceTo(machine.now + Nanos{ms} * 1'000'000);
}

namespace {

// The machine as a quiet loop's pass left it at its last wait: what the
// display shows (compared as a host compares it, only the rows that may
// have been written) and the registers that are not latched yet.
struct Registers {
  std::array<uint8_t, 768> dac{};
  DisplayMode mode = DisplayMode::Text80x25;
  uint16_t startAddress = 0;
  uint8_t rowScan = 0, cursorStart = 0, cursorEnd = 0;
  uint16_t speakerHertz = 0;
  uint32_t windowBase = 0;
  bool operator==(const Registers&) const = default;
};
struct QuietState {
  ShownInputs shown;
  Registers registers;
  // The input count as the last quiet wait returned, and as the one before
  // it did.
  uint64_t inputEventsAtReturn = 0;
  uint64_t inputEventsAtReturnBefore = 0;
};
QuietState quiet;

Registers CurrentRegisters() {
  return {machine.dac,         machine.mode,      machine.crtcStartAddress, machine.presetRowScan,
          machine.cursorStart, machine.cursorEnd, machine.speakerHertz,     machine.windowBase};
}

// What changed since the state was taken last.
struct QuietChange {
  FrameChange shown;
  bool registers = false;
  bool Any() const { return shown.Any() || registers; }
};

// Takes the machine's state into `quiet`, saying what differs from the
// state taken before.
QuietChange TakeQuietState() {
  QuietChange change;
  change.shown = TakeShownChange(quiet.shown);
  const Registers now = CurrentRegisters();
  change.registers = now != quiet.registers;
  quiet.registers = now;
  return change;
}

bool HoldsPossible() { return backend && backend->RealTime(); }

// When retrace `retrace` of the count starts (it is ahead).
Nanos RetraceStartTime(uint64_t retrace) {
  return machine.nextRetraceStart +
         static_cast<Nanos>(retrace - machine.frameCounter - 1) * RetracePeriod(machine.mode);
}

// ZELTO_HOLD_CHECK: a wait that would hold runs the pass instead, and the
// next wait, a retrace on, checks that the pass left the machine as it
// found it when no input came in between (a blink flip in between leaves nothing to check:
// it changes what shows without the program).
struct HoldCheck {
  bool pending = false;
  uint64_t retrace = 0;      // where the hold would have begun
  uint64_t inputEvents = 0;  // the input count then
  uint64_t blinkPeriod = 0;  // the blink's half period then
};
HoldCheck holdCheck;

uint64_t BlinkPeriod() { return machine.frameCounter / kBlinkHalfPeriod; }

void CheckHeldPass(const QuietChange& change) {
  if (!holdCheck.pending) return;
  holdCheck.pending = false;
  // Only the one pass the hold would have skipped, with nothing come in.
  if (machine.frameCounter != holdCheck.retrace + 1 || machine.inputEvents != holdCheck.inputEvents || !change.Any())
    return;
  if (machine.mode == DisplayMode::Text80x25 && BlinkPeriod() != holdCheck.blinkPeriod) return;
  std::string what;
  if (change.shown.whole) what = "the whole display";
  for (const RowBand& band : change.shown.rows)
    what += (what.empty() ? "display rows " : ", ") + std::to_string(band.top) + ".." + std::to_string(band.bottom - 1);
  if (change.shown.moved != 0) what += (what.empty() ? "" : ", ") + std::string("the display's start");
  if (change.registers) what += (what.empty() ? "" : ", ") + std::string("the DAC or video registers");
  if (holdCheckFailed)
    holdCheckFailed("the pass after retrace " + std::to_string(holdCheck.retrace) +
                    ", which a held wait would have skipped, changed " + what + " with no input since");
}

// Whether the pass since the last quiet wait was like the one before it: no
// input came after the wait before that one returned (so both passes read
// what is there now) and it left the machine as that one did.
bool QuietSinceLastWait() {
  const bool first = !machine.quietPointTaken;
  machine.quietPointTaken = true;
  const QuietChange change = TakeQuietState();
  if (first) holdCheck.pending = false;  // a check of the run before a reset
  CheckHeldPass(change);
  // Input read in the last pass may act only after its wait (a hover loop
  // polls the mouse, waits, then tests the button): the pass before must
  // have had none either.
  return !first && !change.Any() && machine.inputEvents == quiet.inputEventsAtReturnBefore;
}

// The next time the machine must run while the program is held: the end
// of the retrace that flips the blink, the start of one that a script or
// the frame limit acts at.
Nanos NextChangeWhileHeld() {
  Nanos next = std::numeric_limits<Nanos>::max();
  if (machine.mode == DisplayMode::Text80x25) {
    const uint64_t flip = machine.frameCounter + kBlinkHalfPeriod - machine.frameCounter % kBlinkHalfPeriod;
    next = RetraceStartTime(flip) + RetraceDuration(machine.mode);
  }
  if (DueRetrace() != kNoRetrace) next = std::min(next, RetraceStartTime(DueRetrace()));
  return next;
}

// The retraces up to the real time pass without the program: all but the
// last period's are only counted (nothing is left to latch or show, the
// machine stands as it did), the rest are handled edge by edge, with their
// frames shown. Stops at a retrace whose start brought input, and then
// says so: the program would have read it right after that start.
bool PassRetracesWhileHeld() {
  const Nanos period = RetracePeriod(machine.mode);
  const Nanos countUpTo = backend->Clock() - period;
  if (machine.nextRetraceEnd >= 0 && machine.nextRetraceEnd <= countUpTo) {
    machine.now = std::max(machine.now, machine.nextRetraceEnd);
    OnRetraceEnd();
  }
  if (machine.nextRetraceEnd < 0 && machine.nextRetraceStart <= countUpTo) {
    // Never past the retrace before one that a script or the limit acts at.
    const uint64_t due = DueRetrace();
    const uint64_t countable = due > machine.frameCounter + 1 ? due - machine.frameCounter - 1 : 0;
    const Nanos starts = std::min<Nanos>((countUpTo - machine.nextRetraceStart) / period + 1,
                                         static_cast<Nanos>(std::min<uint64_t>(countable, INT64_MAX)));
    machine.frameCounter += static_cast<uint64_t>(starts);
    machine.nextRetraceStart += starts * period;
    machine.now = std::max(machine.now, std::min(countUpTo, machine.nextRetraceStart - 1));
  }
  const Nanos real = RealTimeNow();
  for (Nanos edge = NextRetraceEdge(); edge <= real; edge = NextRetraceEdge()) {
    const bool start = edge != machine.nextRetraceEnd;
    AdvanceThrough(edge, false);
    if (start && machine.inputAtRetrace == machine.frameCounter) return true;
  }
  AdvanceThrough(real, false);
  return false;
}

// Holds the program until input comes: the host sleeps until then, or to
// the next change of the display, or for as long as it allows. The
// retraces that passed meanwhile are handled before what the host brought
// in is taken: it came after them. True when the input came with a
// retrace's start (a script's command), which the program reads in the
// pass that follows that start; false for the host's input.
bool HoldUntilInput() {
  if (machine.nextRetraceEnd >= 0) AdvanceThrough(machine.nextRetraceEnd, false);
  const uint64_t events = machine.inputEvents;
  // A frame may have gone out in the middle of the last pass (a poll that
  // waited while the pointer was off the screen): the first sleep ends at
  // the next retrace's end, so what the program left is what stays shown.
  Nanos nextFrame = machine.nextRetraceStart + RetraceDuration(machine.mode);
  for (;;) {
    const Nanos latest = backend->Clock() + backend->LongestHold();
    backend->IdleUntil(std::min({NextChangeWhileHeld(), latest, nextFrame}));
    nextFrame = std::numeric_limits<Nanos>::max();
    if (PassRetracesWhileHeld()) return true;
    PumpHost();
    if (machine.inputEvents != events) return false;
  }
}

// Holds while quiet, as HoldUntilInput says. A script's command or the
// frame limit due at the coming retrace leaves nothing to hold through.
bool HoldWhileQuiet() {
  PumpHost();
  if (!QuietSinceLastWait() || DueRetrace() <= machine.frameCounter + 1) return false;
  if (settings.holdCheck) {
    // Checked only where the display has latched all the program wrote:
    // a latch in the held time changes what shows without the program.
    const bool latched = machine.dac == machine.shownDac && machine.crtcStartAddress == machine.shownStartAddress &&
                         machine.shownStartAddress == machine.displayedStartAddress &&
                         machine.presetRowScan == machine.shownRowScan;
    holdCheck = {latched, machine.frameCounter, machine.inputEvents, BlinkPeriod()};
    return false;
  }
  return HoldUntilInput();
}

void NoteQuietReturn() {
  quiet.inputEventsAtReturnBefore = quiet.inputEventsAtReturn;
  quiet.inputEventsAtReturn = machine.inputEvents;
}

}  // namespace

uint64_t WaitForRetraceOrInput() {
  const uint64_t before = machine.frameCounter;
  bool atRetraceStart = false;
  if (HoldsPossible()) {
    Waiting waiting;
    CatchUpWithRealTime();
    atRetraceStart = HoldWhileQuiet();
  }
  if (!atRetraceStart) WaitForRetrace();
  NoteQuietReturn();
  return machine.frameCounter - before;
}

void AwaitInput() {
  if (!HoldsPossible()) return;
  Waiting waiting;
  CatchUpWithRealTime();
  HoldWhileQuiet();
  NoteQuietReturn();
}

}  // namespace platform
