// The language run-time's error stop and the DOS error numbers the program
// reports with it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The place in the source of a call, taken as a default argument so that
// it names the caller. (std::source_location would do, but clang 14 cannot
// build it against the GCC 12 library.)
struct CodePlace {
  const char* file;
  unsigned line;
  static constexpr CodePlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// The language run-time's error stop: writes "Runtime error N at SSSS:OOOO."
// to the console and ends the process with exit code N. The location is a
// made-up segment:offset derived from the caller's file name (without its
// folder, so that every checkout prints the same) and line. A helper that
// stops for its caller takes a CodePlace of its own and passes it on, so the
// address names the failing call, not the helper.
// Nothing of the program's own shutdown runs.
[[noreturn]] void RunError(int code, CodePlace where = CodePlace::Here());

// The run-time error stop with the number a DOS file service answered, when
// it answered one (anything but 0); a success returns.
void StopOnDosError(int dosError, CodePlace where = CodePlace::Here());

// The address RunError prints for a place, as segment << 16 | offset.
uint32_t RunErrorAddress(CodePlace where);

// DOS run-time error numbers used by the program.
namespace dos_error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskRead = 100;
inline constexpr int kDiskWrite = 101;
inline constexpr int kHeapOverflow = 203;
}  // namespace dos_error

// The run-time library's own stop for a value out of range.
inline constexpr int kRangeCheckErrorCode = 201;

// What a run-time error means to the user of the reader, and what to do,
// in one sentence: the words a terminal's standard error or a message box
// shows beside the faithful line. `folder` is the current directory.
std::string RunErrorExplanation(int code, const std::string& folder);

}  // namespace platform
