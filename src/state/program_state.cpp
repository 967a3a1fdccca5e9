/*
 * Defines the shared state with its values before start-up, and ends the process through a
 * replaceable shutdown routine.
 */
#include "state/program_state.h"

#include "platform/process.h"

namespace state {

uint8_t musicState = kMusicNone;
bool unwindToMenu = false;
bool barTookOver = false;
HoverPassHook hoverPassHook = nullptr;

uint16_t XmsMem = 0;
uint16_t StatSav = 0;
uint16_t MenuSav = 0;
uint16_t GalSav = 0;
uint16_t PicBuf = 0;
uint16_t SubListSav = 0;

uint8_t* ButtonUnderlay = nullptr;
uint8_t* TextBuffer = nullptr;
uint8_t* StripBuffer = nullptr;
uint8_t* LineBuffer = nullptr;
uint8_t* RowUnderlay = nullptr;

namespace {
ShutdownRoutine installedShutdown = nullptr;
}  // namespace

// The last routine installed replaces any earlier one; null brings back the plain exit.
void InstallShutdown(ShutdownRoutine routine) { installedShutdown = routine; }

void Shutdown() {
  if (installedShutdown) installedShutdown();
  // Also reached if the installed routine returns, which keeps the noreturn promise.
  platform::ExitProcess(0);
}

}  // namespace state
