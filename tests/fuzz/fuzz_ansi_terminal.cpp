// libFuzzer target: arbitrary bytes through the text viewer's feeding (the
// pieces, the 255-character cut, form feeds left out, the stop at row 255)
// into the ANSI terminal. Any text must leave the cursor on a row of 80
// columns and write nothing outside text memory (AddressSanitizer watches
// the 32 KB).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"
#include "textmode/ansi_terminal.h"
#include "textmode/ansi_viewer.h"

namespace {

bool StartMachine() {
  platform::host = platform::MakeHeadlessHost();
  platform::ResetMachine();
  platform::SetBiosMode(3);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = StartMachine();
  (void)started;
  // The viewer is handed at most 65535 bytes; the copy lets AddressSanitizer
  // see any read past the given length.
  const size_t length = size > 65535 ? 65535 : size;
  std::vector<uint8_t> text(data, data + length);
  textmode::AnsiTerminal = {};
  textmode::RenderAnsiText(text.data(), static_cast<uint16_t>(length));
  const textmode::AnsiTerminalState& t = textmode::AnsiTerminal;
  if (t.cursorColumn < 1 || t.cursorColumn > textmode::kTextColumns) std::abort();
  if (t.parameterLength > textmode::kMaxParameterChars) std::abort();
  if (platform::machine.textMemory.size() != platform::kTextMemoryBytes) std::abort();
  return 0;
}
