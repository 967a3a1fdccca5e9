// The command line: at most one meaningful parameter, and the help screen
// for the help switches and for anything else.
#pragma once

namespace app {

// Looks at the first parameter only, compared exactly, case included:
// none gives false (a normal start), "-S" or "-s" true (run the sound setup
// dialog first). A help switch ("-?", "/?", "?", "help", "-h", "/h") shows
// the help screen and ends the process with exit code 1; any other
// parameter is first named in a line of its own, then the same.
bool ParseCommandLine();

// Writes the help screen to the console in light grey, from the start of a
// line.
void ShowHelp();

}  // namespace app
