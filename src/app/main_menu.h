// The main menu's polling loop: the pointer, the six labels, the bottom bar
// and Esc.
#pragma once

namespace app {

// Runs until the reader leaves; it ends only through Shutdown.
[[noreturn]] void MainLoop();

}  // namespace app
