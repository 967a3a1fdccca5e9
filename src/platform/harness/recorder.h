// ZELTO_RECORD: the user's input in a window, written as a script that
// replays the session headless. Commands carry the retrace count at which
// they happened; mouse moves are kept to one a frame.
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
void RecordCommand(const std::string& command);
void RecordMouseMove(int x, int y);

}  // namespace platform
