#include "app/command_line.h"

#include <string>
#include <string_view>

#include "app/exit_screen.h"
#include "codepage/code_page.h"
#include "platform/console.h"
#include "platform/process.h"

namespace app {

namespace {

constexpr uint8_t kLightGrey = 7;
constexpr int kExitAfterHelp = 1;

constexpr std::string_view kHelpSwitches[] = {"-?", "/?", "?", "help", "-h", "/h"};

// What --help answers, as programs of this system do: the switches, where
// the issue is read, and where the rest is told.
constexpr std::string_view kUsage[] = {
    "Usage: zelto [-S | -? | --help | --version]",
    "Reads issue #3 of the disk magazine Zelto from zelto#3.dat in the current directory.",
    "",
    "  -S, -s      run the sound setup first; it writes ZELTO#3.CFG",
    "  -?          the magazine's own help screen (also /?, ?, help, -h, /h; exit code 1)",
    "  --help      this text",
    "  --version   the name and version",
    "",
    "zelto-launch starts it in a folder of its own with the installed issue.",
    "The ZELTO_* environment settings and the keys: see zelto(6).",
};

bool IsHelpSwitch(std::string_view parameter) {
  for (std::string_view help : kHelpSwitches)
    if (parameter == help) return true;
  return false;
}

[[noreturn]] void HelpAndExit() {
  ShowHelp();
  platform::ExitProcess(kExitAfterHelp);
}

}  // namespace

bool ParseCommandLine() {
  if (platform::ParameterCount() == 0) return false;
  const std::string parameter = platform::Parameter(1);
  if (parameter == "-S" || parameter == "-s") return true;
  // The two switches the original did not have: what a packaged program
  // is asked first.
  if (parameter == "--version") {
    platform::ConsoleWriteLine(std::string("zelto ") + ZELTO_VERSION);
    platform::ExitProcess(0);
  }
  if (parameter == "--help") {
    for (std::string_view line : kUsage) platform::ConsoleWriteLine(line);
    platform::ExitProcess(0);
  }
  if (!IsHelpSwitch(parameter)) {
    platform::ConsoleWrite("What`s da fuck is diz? :");
    // As typed, but no control sequence reaches the terminal.
    platform::ConsoleWrite(codepage::EscapeControlBytes(parameter, false));
    platform::ConsoleWriteLine("! =E~ ");
    platform::ConsoleWriteLine("");
  }
  HelpAndExit();
}

void ShowHelp() {
  platform::ConsoleSetAttribute(kLightGrey);
  if (platform::ConsoleColumn() != 1) platform::ConsoleWriteLine("");
  const std::string lines[] = {
      " Zelto - [issue#3] ",
      std::string(31, '~'),
      "",
      " [-S] - config sound ",
      " [-?] - this screen =) ",
      "",
      " Code : " + std::string(kCodeAuthor) + " ",
      " Graphics: " + std::string(kGraphicsArtist) + "; ",
      " Music: " + std::string(kComposer) + " ",
  };
  for (const std::string& line : lines) platform::ConsoleWriteLine(line);
}

}  // namespace app
