// The input script (ZELTO_SCRIPT) on any text: parsed, then played against
// a fresh machine for a few thousand retraces, or until it closes. Some scripts are parsed but
// not played: those that name a shot or a dump, which write wherever their
// file name says, and a fuzzer must not write outside its directory; and
// those that close more than once, since a second close request ends the
// process at once, as it should.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/harness/script.h"
#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"

namespace {

constexpr int kRetraces = 4000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int firstFreeHandle = [] {
    const int handle = fuzz::EnterScratchDirectory();
    platform::host = platform::MakeHeadlessHost();
    return handle;
  }();
  const int handle = open("fuzz.script", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  fuzz::WriteAt(handle, data, size, 0);
  close(handle);

  platform::ResetMachine();
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t firstClose = text.find("close");
  const bool closesTwice =
      firstClose != std::string_view::npos && text.find("close", firstClose + 1) != std::string_view::npos;
  if (platform::LoadScript("fuzz.script", error) && text.find("shot") == std::string_view::npos &&
      text.find("dump") == std::string_view::npos && !closesTwice) {
    // Retraces as the program waits for them: the script's commands run at
    // their starts, its waits pass.
    for (int retrace = 0; retrace < kRetraces && platform::machine.closeRequests == 0; ++retrace)
      platform::WaitForRetrace();
  }
  fuzz::CleanUp(firstFreeHandle);
  return 0;
}
