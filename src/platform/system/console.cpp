// The text console: the terminal the program was started from.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/text_conversion.h"

#ifdef __EMSCRIPTEN__
// isatty answers 1 for every stream under emscripten: the page's console
// panel is a terminal, and node knows whether its standard output is one
// (library_zelto.js).
extern "C" int zelto_web_stdout_is_terminal(void);
#endif

namespace platform {

namespace {

bool toTerminal() {
#ifdef __EMSCRIPTEN__
  static const bool terminal = zelto_web_stdout_is_terminal() == 1;
#else
  static const bool terminal = isatty(STDOUT_FILENO) == 1;
#endif
  return terminal;
}

constexpr int kConsoleColumns = 80;
int cursorColumn = 1;

// The console wraps after the 80th column, as the text screen does.
void TrackCursor(std::string_view cp866) {
  for (char c : cp866) {
    if (c == '\n' || c == '\r')
      cursorColumn = 1;
    else if (++cursorColumn > kConsoleColumns)
      cursorColumn = 1;
  }
}

// The colours the program leaves set belong to its own text screen, not to
// the shell that comes after it: the terminal gets its defaults back.
void RestoreTerminalColours() {
  std::fputs("\x1b[0m", stdout);
  std::fflush(stdout);
}

}  // namespace

void ConsoleWrite(std::string_view cp866) {
  TrackCursor(cp866);
  const std::string utf8 = Cp866ToUtf8(cp866);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

void ConsoleWriteLine(std::string_view cp866) {
  ConsoleWrite(cp866);
  ConsoleWrite("\n");
}

void ConsoleSetAttribute(uint8_t attribute) {
  if (!toTerminal()) return;
  static const bool restoreAtExit = std::atexit(RestoreTerminalColours) == 0;
  (void)restoreAtExit;
  // VGA colour order (blue = 1, red = 4) to ANSI order (red = 1, blue = 4).
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int ink = attribute & 0x0F;
  const int paper = (attribute >> 4) & 0x07;
  std::printf("\x1b[0;%d;%d%sm", (ink & 8 ? 90 : 30) + kAnsi[ink & 7], 40 + kAnsi[paper], attribute & 0x80 ? ";5" : "");
  std::fflush(stdout);
}

void ConsoleClear() {
  cursorColumn = 1;
  if (!toTerminal()) return;
  std::fputs("\x1b[2J\x1b[H", stdout);
  std::fflush(stdout);
}

int ConsoleColumn() { return cursorColumn; }

}  // namespace platform
