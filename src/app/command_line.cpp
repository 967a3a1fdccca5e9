#include "app/command_line.h"

#include <string>
#include <string_view>

#include "app/exit_screen.h"
#include "platform/console.h"
#include "platform/host.h"

namespace app {

namespace {

constexpr uint8_t kLightGrey = 7;
constexpr int kExitAfterHelp = 1;

constexpr std::string_view kHelpSwitches[] = {"-?", "/?", "?", "help", "-h", "/h"};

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
  // The one switch the original did not have: what a packaged program is
  // asked first.
  if (parameter == "--version") {
    platform::ConsoleWriteLine(std::string("zelto ") + ZELTO_VERSION);
    platform::ExitProcess(0);
  }
  if (!IsHelpSwitch(parameter)) {
    platform::ConsoleWrite("What`s da fuck is diz? :");
    platform::ConsoleWrite(parameter);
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
