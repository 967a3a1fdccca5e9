// The real-time hosts' input queue, handed to the machine at retrace
// starts under the press rule (host_input.h).
#include "platform/hosts/host_input.h"

#include <algorithm>
#include <deque>

#include "platform/harness/recorder.h"
#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

struct Queued {
  InputEvent event;
  uint64_t earliest;  // the first retrace at whose start it may go in
  bool fromScript;    // a script's: not recorded
};

struct InputQueue {
  std::deque<Queued> waiting;
  // The retrace at whose start a key (by make code) or button went down,
  // kNoRetrace while it is up as far as the machine knows.
  uint64_t keyDownAt[128];
  uint64_t buttonDownAt[2];
  uint64_t movedAt = kNoRetrace;  // the last retrace whose start moved the pointer
  InputQueue() {
    std::fill(std::begin(keyDownAt), std::end(keyDownAt), kNoRetrace);
    std::fill(std::begin(buttonDownAt), std::end(buttonDownAt), kNoRetrace);
  }
};

InputQueue queue;

// The retrace at whose start `queued` may go in, given the state now: a
// release not before its press has lasted the shortest press, a button
// press not at the start that moved the pointer.
uint64_t DueAt(const Queued& queued) {
  const InputEvent& event = queued.event;
  uint64_t downAt = kNoRetrace;
  if (event.kind == InputEvent::Kind::KeyUp) downAt = queue.keyDownAt[event.makeCode & 0x7F];
  if (event.kind == InputEvent::Kind::Button && !event.down) downAt = queue.buttonDownAt[event.button];
  if (downAt != kNoRetrace) return std::max(queued.earliest, downAt + kShortestPressFrames);
  if (event.kind == InputEvent::Kind::Button && event.down && queue.movedAt != kNoRetrace)
    return std::max(queued.earliest, queue.movedAt + 1);
  return queued.earliest;
}

// Tells the machine when the queue has input for it, so that a held
// program wakes for it as for a script's command.
void NoteDueRetrace() { machine.hostInputRetrace = queue.waiting.empty() ? kNoRetrace : DueAt(queue.waiting.front()); }

void Record(const Queued& queued, const std::string& command) {
  if (!queued.fromScript && !command.empty()) RecordInput(command);
}

void Apply(const Queued& queued) {
  const InputEvent& event = queued.event;
  const uint64_t now = machine.frameCounter;
  switch (event.kind) {
    case InputEvent::Kind::KeyDown:
      if (queue.keyDownAt[event.makeCode & 0x7F] == kNoRetrace) queue.keyDownAt[event.makeCode & 0x7F] = now;
      break;
    case InputEvent::Kind::KeyUp:
      // The press never reached the machine: the release does not either.
      if (queue.keyDownAt[event.makeCode & 0x7F] == kNoRetrace) return;
      queue.keyDownAt[event.makeCode & 0x7F] = kNoRetrace;
      break;
    case InputEvent::Kind::Move: {
      const uint16_t x = machine.mouseX, y = machine.mouseY;
      ApplyInput(event);
      if (machine.mouseX == x && machine.mouseY == y) return;  // the same place of the driver
      queue.movedAt = now;
      Record(queued, "move " + std::to_string(event.x) + " " + std::to_string(event.y));
      return;
    }
    case InputEvent::Kind::Button:
      if (event.down == (queue.buttonDownAt[event.button] != kNoRetrace)) return;  // no change
      queue.buttonDownAt[event.button] = event.down ? now : kNoRetrace;
      ApplyInput(event);
      Record(queued, std::string(event.down ? "press " : "release ") + (event.button == 0 ? "left" : "right"));
      return;
    case InputEvent::Kind::Text:
    case InputEvent::Kind::Close: break;
  }
  ApplyInput(event);
  Record(queued, event.record);
}

// At each retrace start: what is due goes in, in order, up to the first
// that must wait.
void DeliverDueInput() {
  while (!queue.waiting.empty() && DueAt(queue.waiting.front()) <= machine.frameCounter) {
    const Queued queued = queue.waiting.front();
    queue.waiting.pop_front();
    // Of the moves that go in together only the last counts.
    const bool overtaken = queued.event.kind == InputEvent::Kind::Move && !queue.waiting.empty() &&
                           queue.waiting.front().event.kind == InputEvent::Kind::Move &&
                           DueAt(queue.waiting.front()) <= machine.frameCounter;
    if (!overtaken) Apply(queued);
  }
  NoteDueRetrace();
}

void Queue(const InputEvent& event, uint64_t earliest, bool fromScript) {
  if (event.kind == InputEvent::Kind::Button && (event.button < 0 || event.button > 1)) return;
  queue.waiting.push_back({event, earliest, fromScript});
  NoteDueRetrace();
}

// A script's command runs at a retrace start, after this start's queue
// went in: its input goes in at once, unless the rule or held input ahead
// of it make it wait.
void QueueScriptInput(const InputEvent& event) {
  Queue(event, machine.frameCounter, true);
  DeliverDueInput();
}

}  // namespace

void StartHostInput() {
  queue = InputQueue{};
  machine.hostInputRetrace = kNoRetrace;
  scriptInputRoute = QueueScriptInput;
  AddRetraceHook(RetraceEdge::Start, DeliverDueInput);
}

void QueueHostInput(const InputEvent& event) { Queue(event, machine.frameCounter + 1, false); }

bool HostInputWaiting() { return !queue.waiting.empty(); }

}  // namespace platform
