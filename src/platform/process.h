// The process around the program: its command line, its start on a host
// (a real window or none) and its end. The hosts live in hosts/; the
// environment chooses one (ZELTO_HOST).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Keeps the program's command line (the entry's argc and argv) for
// ParameterCount and Parameter. Called by the entry first of all, so that
// the parameters can be read before Start opens a window.
void KeepCommandLine(int argc, const char* const* argv);

// The parameters after the program's name, as DOS's run-time library gives
// them: ParameterCount of them, Parameter(1) the first, in code page 866.
// Parameter of a number beyond the count is empty.
int ParameterCount();
std::string Parameter(int number);

// Where an installed copy of the program keeps its data: the file `name` in
// share/zelto beside the folder the program runs from, when it is there (as
// a package installs it); nothing otherwise, as in a build tree.
std::optional<std::string> InstalledDataFile(std::string_view name);

// Reads the environment (ZELTO_HOST, ZELTO_SCRIPT, ZELTO_XMS_KB,
// ZELTO_MOUSE, ZELTO_SOUND, ZELTO_AUDIO), opens the host and installs the
// signal handlers. Called once by the program's entry before anything else
// here but the command line.
void Start();

// Ends the process with the given exit code: closes the window and the audio
// device, flushes the console. Never returns.
[[noreturn]] void ExitProcess(int code);

}  // namespace platform
