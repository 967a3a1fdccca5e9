#include "app/startup.h"

#include <new>
#include <optional>
#include <string>

#include "app/exit_screen.h"
#include "app/place_ways.h"
#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/palette.h"
#include "gfx/screen_store.h"
#include "issue/data_file.h"
#include "issue/layout.h"
#include "platform/console.h"
#include "platform/process.h"
#include "platform/run_error.h"
#include "sound/module_player.h"
#include "sound/music_control.h"
#include "state/program_state.h"

namespace app {

namespace {

constexpr uint16_t kSvgaMode = 0x101;
constexpr uint16_t kXmsNeededKb = 1500;

[[noreturn]] void FailCheck(const char* message) {
  platform::ConsoleWriteLine(message);
  platform::ExitProcess(0);
}

// Heap blocks that live for the whole run; an exhausted heap is the
// run-time error 203.
uint8_t* AllocateBuffer(size_t bytes) {
  auto* block = new (std::nothrow) uint8_t[bytes]();
  if (!block) platform::RunError(platform::dos_error::kHeapOverflow);
  return block;
}

struct HeapBuffer {
  uint8_t** slot;
  size_t bytes;
};

// Allocation order, which the shutdown keeps when it releases them.
const HeapBuffer kHeapBuffers[] = {
    {&state::ButtonUnderlay, state::kButtonUnderlayBytes}, {&state::TextBuffer, state::kTextBufferBytes},
    {&state::StripBuffer, state::kStripBufferBytes},       {&state::LineBuffer, state::kLineBufferBytes},
    {&state::RowUnderlay, state::kRowUnderlayBytes},
};

struct StoreRelease {
  uint16_t* handle;
  const char* line;  // written after the block is freed; nullptr: none
};

// The release order and its progress lines; PicBuf and SubListSav share one.
const StoreRelease kStoreReleases[] = {
    {&state::XmsMem, "Free XmsMem..."},
    {&state::StatSav, "Free StatSav..."},
    {&state::MenuSav, "Free MenuSav..."},
    {&state::GalSav, "Free GalSav...."},
    {&state::PicBuf, nullptr},
    {&state::SubListSav, "Free PicBuf...."},
};

}  // namespace

void StartupChecks() {
  if (!gfx::DetectXms()) FailCheck("Error: XMS memory mananger not installed");
  if (gfx::XmsFreeKb() < kXmsNeededKb) FailCheck("Error: Not enough XMS memory");
  if (!issue::FileExists(issue::kDataFileName)) {
    // An installed reader started where no issue is: say where the
    // package's issue is and what opens it.
    platform::ConsoleWriteLine("Error: File \"zelto#3.dat\" not found");
    if (const std::optional<std::string> installed = platform::InstalledDataFile(issue::kDataFileName))
      platform::ConsoleWriteLine("The installed issue is " + *installed +
                                 ": zelto-launch opens it in a folder of your own.");
    platform::ExitProcess(0);
  }
  // With less than the 1968 KB the six stores take, the last allocations
  // would fail unnoticed on the original; the stand-in driver always grants
  // them, so every store is usable.
  for (uint16_t* store :
       {&state::XmsMem, &state::StatSav, &state::MenuSav, &state::GalSav, &state::PicBuf, &state::SubListSav})
    *store = gfx::XmsAllocate(gfx::kScreenStoreKb);
  gfx::FadeToBlack();
  gfx::SetSvgaMode(kSvgaMode);
  if (!gfx::InitMouse()) {
    gfx::SetVideoMode(3);
    FailCheck("Error: Mouse not found");
  }
  for (const HeapBuffer& buffer : kHeapBuffers) *buffer.slot = AllocateBuffer(buffer.bytes);
}

void Shutdown() {
  StopWays();
  for (const HeapBuffer& buffer : kHeapBuffers) {
    delete[] * buffer.slot;
    *buffer.slot = nullptr;
  }
  gfx::FadeToBlack();
  gfx::SetVideoMode(3);
  for (const StoreRelease& release : kStoreReleases) {
    gfx::XmsFree(*release.handle);
    if (release.line) platform::ConsoleWriteLine(release.line);
  }
  if (state::musicState != state::kMusicNone) {
    sound::StopModule(sound::moduleHandle);
    sound::FreeModule(sound::moduleHandle);
  }
  sound::Close();
  ShowExitScreen();
  platform::ExitProcess(0);
}

}  // namespace app
