// ZELTO_RECORD: the user's input in a real-time host, written as a script
// that replays the session headless. A host hands its input to the machine
// at retrace starts (hosts/host_input.h); each command is stamped with the
// retrace whose start took it in, and the script runs it at that same
// retrace's start.
#pragma once

#include <string>

namespace platform {

bool StartRecording(const std::string& path, std::string& error);
// The same without a file, when no recording runs: the window keeps the
// session's input so that a video it records can be made again headless.
void KeepRecordingInMemory();
// The commands recorded so far (without the file's first comment line).
const std::string& RecordedScript();
bool Recording();
// A command taken in at the start of the current retrace.
void RecordInput(const std::string& command);

}  // namespace platform
