// The text console the program writes its lines to.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The text console is the terminal the program was started from. Text is
// code page 866, shown as UTF-8 (character 0 as a blank); colours become
// ANSI sequences and clearing clears the terminal only on a terminal, so
// output into a pipe or a file is the plain text. A terminal whose colours
// the program changed gets its own colours back when the process ends.
void ConsoleWrite(std::string_view cp866);
void ConsoleWriteLine(std::string_view cp866);
void ConsoleSetAttribute(uint8_t attribute);  // low nibble ink, high nibble paper
void ConsoleClear();
// The cursor's column on the 80-column console, 1 at the start of a line.
int ConsoleColumn();

}  // namespace platform
