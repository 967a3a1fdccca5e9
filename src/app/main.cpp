// The reader's entry: start-up in its fixed order, then the main menu, which
// ends only through the shutdown.
#include "app/startup.h"
#include "platform/platform.h"

int main() {
  platform::Start();
  app::StartupChecks();
  app::MainLoop();
}
