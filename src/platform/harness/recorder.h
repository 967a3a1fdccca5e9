// ZELTO_RECORD: the user's input in a window, written as a script that
// replays the session headless. Commands carry the retrace count at which
// they happened; mouse moves are kept to one a frame.
#pragma once

#include <string>

namespace platform {

bool StartRecording(const std::string& path, std::string& error);
bool Recording();
void RecordCommand(const std::string& command);
void RecordMouseMove(int x, int y);

}  // namespace platform
