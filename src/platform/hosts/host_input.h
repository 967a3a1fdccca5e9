// How a real-time host's input reaches the machine: one rule for the
// window and the page, for their own events and a script's alike. The host
// queues what its event loop reads; the queue is handed to the machine
// only at retrace starts, where a script's commands run too, so every pass
// of a loop that polls once a pass sees the input as it stood at the
// pass's start, and a recording stamped with that retrace replays at the
// very same point headless.
//
// At a retrace start the queue goes in in order, except that
// - a release (a key's or a button's) waits until its press has lasted
//   kShortestPressFrames retraces: a press and release that come in one
//   batch (a tap, a tool's click) are seen by the program's loops as a
//   short press, never as nothing;
// - a button press that comes with a move of the pointer waits one
//   retrace: the program sees the pointer where the press happens (and
//   lights what lies there) a pass before it sees the press;
// and whatever comes after a held event waits behind it, so the order
// stays the user's.
//
// A key released that is not down as far as the machine knows (its press
// belonged to the host: Alt+Enter, Ctrl+F5) never reaches it.
#pragma once

#include "platform/harness/input_event.h"

namespace platform {

// A fresh queue and press state, for the host that starts (a host calls
// it once, before the first retrace); from then on a script's input goes
// through the queue too.
void StartHostInput();
// The host's own input, for the coming retrace start (or later, as the
// rule says); what it records (`record`, the buttons and moves) is
// written to a recording as it goes in.
void QueueHostInput(const InputEvent& input);
// Whether anything waits in the queue.
bool HostInputWaiting();

}  // namespace platform
