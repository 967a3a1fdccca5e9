// The help and exit screens as the console shows them: plain text into a
// pipe, ANSI colours and clearing on a terminal (a pseudo-terminal here);
// and the command line's answers with their exit codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/exit_screen.h"
#include "platform/console.h"

namespace {

struct Captured {
  std::string output;
  int exitCode = -1;
};

enum class Console { Pipe, Terminal };

std::string ReadUntilClosed(int fd) {
  std::string out;
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // a pseudo-terminal's master reads EIO once the child is gone
    out.append(chunk, size_t(got));
  }
  return out;
}

// Runs `child` in a child process whose standard output is a pipe or a
// pseudo-terminal, and gives what it wrote and its exit code. The terminal
// passes line ends through unchanged, so both give the same text.
Captured RunWithConsole(Console console, const std::function<void()>& child) {
  int fd = -1;
  pid_t pid;
  if (console == Console::Terminal) {
    pid = forkpty(&fd, nullptr, nullptr, nullptr);
    if (pid == 0) {
      termios modes;
      tcgetattr(STDOUT_FILENO, &modes);
      modes.c_oflag &= ~OPOST;
      tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
    }
  } else {
    int ends[2];
    if (pipe(ends) != 0) return {};
    pid = fork();
    if (pid == 0) {
      dup2(ends[1], STDOUT_FILENO);
      close(ends[0]);
      close(ends[1]);
    } else {
      close(ends[1]);
      fd = ends[0];
    }
  }
  if (pid < 0) return {};
  if (pid == 0) {
    child();
    std::exit(0);  // as the program ends: the console's exit handlers run
  }
  Captured captured;
  captured.output = ReadUntilClosed(fd);
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  captured.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return captured;
}

std::string Cells(std::string text) {
  text.resize(60, ' ');
  return text;
}

const std::string kExitRows[] = {
    Cells(" Zelto : [issue#3] - October`97  a Moth Engine production"),
    Cells(std::string(42, '~') + " "),
    Cells("  Code: Ferrum"),
    Cells("  Graphics: Prism"),
    Cells("  Music: Wobble "),
};
const std::string kClosingRow = Cells("  Thanx to all writers... Watch out for ZLT#4 ! ");

const std::string kHelp = " Zelto - [issue#3] \n" + std::string(31, '~') +
                          "\n"
                          "\n"
                          " [-S] - config sound \n"
                          " [-?] - this screen =) \n"
                          "\n"
                          " Code : Ferrum \n"
                          " Graphics: Prism; \n"
                          " Music: Wobble \n";

// ANSI colours of the text colours 4, 7, 8, 12 and 15 on black.
const std::string kRed = "\x1b[0;31;40m", kLightGrey = "\x1b[0;37;40m", kDarkGrey = "\x1b[0;90;40m",
                  kLightRed = "\x1b[0;91;40m", kWhite = "\x1b[0;97;40m";
const std::string kClear = "\x1b[2J\x1b[H", kTerminalDefaults = "\x1b[0m";

TEST(ExitScreen, IntoAPipeItIsPlainTextOfSixRowsOfSixtyCells) {
  const Captured run = RunWithConsole(Console::Pipe, [] { app::ShowExitScreen(); });
  std::string expected;
  for (const std::string& row : kExitRows) expected += row + "\n";
  expected += "\n" + kClosingRow + "\n";
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.exitCode, 0);
}

TEST(ExitScreen, OnATerminalItClearsTheScreenAndColoursItsBands) {
  const Captured run = RunWithConsole(Console::Terminal, [] { app::ShowExitScreen(); });
  std::string expected = kClear;
  for (const std::string& row : kExitRows)
    expected += kWhite + row.substr(0, 3) + kLightGrey + row.substr(3, 5) + kDarkGrey + row.substr(8) + "\n";
  expected += "\n" + kWhite + kClosingRow.substr(0, 6) + kLightRed + kClosingRow.substr(6, 14) + kRed +
              kClosingRow.substr(20) + "\n";
  // The terminal gets its own colours back, not the red the screen ends in.
  expected += kTerminalDefaults;
  EXPECT_EQ(run.output, expected);
}

TEST(Help, OnATerminalItIsLightGreyAndIntoAPipePlain) {
  EXPECT_EQ(RunWithConsole(Console::Terminal, [] { app::ShowHelp(); }).output, kLightGrey + kHelp + kTerminalDefaults);
  EXPECT_EQ(RunWithConsole(Console::Pipe, [] { app::ShowHelp(); }).output, kHelp);
}

TEST(Help, StartsOnAFreshLine) {
  const std::string full(80, 'x');  // the console wrapped after the 80th column
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"abc", "abc\n"}, {"abc\n", "abc\n"}, {full, full}, {full + "y", full + "y\n"}};
  for (const auto& c : cases) {
    const Captured run = RunWithConsole(Console::Pipe, [&] {
      platform::ConsoleWrite(c.first);
      app::ShowHelp();
    });
    EXPECT_EQ(run.output, c.second + kHelp) << c.first;
  }
}

// The program itself, headless, in an empty directory: a start that gets
// past the command line stops at the missing data file.
Captured RunProgram(const std::vector<std::string>& parameters) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zelto-cmdline-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const char* directory = pattern.c_str();
  const Captured run = RunWithConsole(Console::Pipe, [&] {
    if (chdir(directory) != 0) _exit(99);
    setenv("ZELTO_HOST", "headless", 1);
    for (const char* name : {"ZELTO_SCRIPT", "ZELTO_RECORD", "ZELTO_MAX_FRAMES", "ZELTO_XMS_KB", "ZELTO_MOUSE"})
      unsetenv(name);
    std::vector<char*> argv = {const_cast<char*>(ZELTO_BINARY)};
    for (const std::string& p : parameters) argv.push_back(const_cast<char*>(p.c_str()));
    argv.push_back(nullptr);
    execv(ZELTO_BINARY, argv.data());
    _exit(98);
  });
  // A run that reached the setup dialog was aborted by the headless close
  // request's Esc: nothing may be left behind.
  const int removed = rmdir(directory);
  EXPECT_EQ(removed, 0) << "files left in " << directory;
  return run;
}

const std::string kUsage =
    "Usage: zelto [-S | -? | --help | --version]\n"
    "Reads issue #3 of the disk magazine Zelto from zelto#3.dat in the current directory.\n"
    "\n"
    "  -S, -s      run the sound setup first; it writes ZELTO#3.CFG\n"
    "  -?          the magazine's own help screen (also /?, ?, help, -h, /h; exit code 1)\n"
    "  --help      this text\n"
    "  --version   the name and version\n"
    "\n"
    "zelto-launch starts it in a folder of its own with the installed issue.\n"
    "The ZELTO_* environment settings and the keys: see zelto(6).\n";

std::string Unrecognised(const std::string& parameter) {
  return "What`s da fuck is diz? :" + parameter + "! =E~ \n\n" + kHelp;
}

TEST(CommandLine, OnlyTheFirstParameterCountsAndItIsComparedExactly) {
  const std::string kNoDataFile = "Error: File \"zelto#3.dat\" not found\n";
  struct Case {
    std::vector<std::string> parameters;
    std::string output;
    int exitCode;
  };
  const Case cases[] = {
      {{"-?"}, kHelp, 1},
      {{"/?"}, kHelp, 1},
      {{"?"}, kHelp, 1},
      {{"help"}, kHelp, 1},
      {{"-h"}, kHelp, 1},
      {{"/h"}, kHelp, 1},
      {{"HELP"}, Unrecognised("HELP"), 1},
      {{"/S"}, Unrecognised("/S"), 1},
      {{"--Help"}, Unrecognised("--Help"), 1},
      {{"-\x1b[31mred"}, Unrecognised("-\\x1B[31mred"), 1},  // no control sequence reaches the terminal
      {{"a\tb\x7f"}, Unrecognised("a\\x09b\\x7F"), 1},
      {{"звук"}, Unrecognised("звук"), 1},  // as typed, through code page 866
      {{"-?", "-S"}, kHelp, 1},
      {{"--help", "-?"}, kUsage, 0},
      // The one addition: the version, and nothing else.
      {{"--version"}, "zelto " ZELTO_VERSION "\n", 0},
      {{"--version", "-S"}, "zelto " ZELTO_VERSION "\n", 0},
      {{"--help"}, kUsage, 0},
      {{"--Version"}, Unrecognised("--Version"), 1},
      {{"-version"}, Unrecognised("-version"), 1},
      // A normal start, and the setup dialog before it, with or without a
      // second parameter.
      {{}, kNoDataFile, 0},
      {{"-S"}, kNoDataFile, 0},
      {{"-s", "--help"}, kNoDataFile, 0},
      {{"-S", "--version"}, kNoDataFile, 0},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& p : c.parameters) shown += "[" + p + "]";
    const Captured run = RunProgram(c.parameters);
    EXPECT_EQ(run.output, c.output) << shown;
    EXPECT_EQ(run.exitCode, c.exitCode) << shown;
  }
}

}  // namespace
