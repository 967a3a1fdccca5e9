// Scripted input (ZELTO_SCRIPT): a file of commands, one a line, played
// against the retrace clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The longest line a script may have, in bytes (its line end aside): far
// more than any command takes, so a longer one is no script at all.
inline constexpr size_t kScriptLineLimit = 4096;

// Parses the script; from the next retrace on its commands run as they fall
// due. False, with the file and line in `error`, for a script with a fault.
bool LoadScript(const std::string& path, std::string& error);
// Runs the script's commands that are due now: the retrace-start hook that
// LoadScript adds.
void RunDueScriptCommands();

// With a place to start at (ZELTO_PLACE), the script's commands wait until
// the way there is played.
void HoldScriptForStartPlace();
// A host that tells the user where a way ended (the page) takes the ends;
// without one they are said on the standard error when the way went
// wrong.
struct WayEnd;
void RouteWayEnds(void (*route)(const WayEnd& end));

// The name a script gives a key (a letter or digit as its character), or
// nothing for keys a script cannot name.
std::string ScriptKeyName(uint8_t scanCode, uint8_t character);

}  // namespace platform
