// Start-up and shutdown of the reader: the resource checks, the six screen
// stores and five heap buffers, and their release in the same order.
#pragma once

namespace app {

// Returns only when every check passed; otherwise writes the failing check's
// line to the console and ends the process with exit code 0.
void StartupChecks();

// The main menu's polling loop; it ends only through Shutdown.
[[noreturn]] void MainLoop();

}  // namespace app
