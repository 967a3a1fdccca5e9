// Start-up and shutdown of the reader: the resource checks, the six screen
// stores and five heap buffers, and their release in the same order.
#pragma once

namespace app {

// Returns only when every check passed; otherwise writes the failing check's
// line to the console and ends the process with exit code 0.
void StartupChecks();

// Takes everything down in its fixed order and ends the process with exit
// code 0. Called on Esc in the main menu and, as the installed shutdown of
// the program-wide state, by the bottom bar's exit button.
[[noreturn]] void Shutdown();

}  // namespace app
