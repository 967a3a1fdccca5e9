// The language run-time's error stop.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/process.h"
#include "platform/run_error.h"

namespace platform {

void (*runErrorStop)(int code) = nullptr;

uint32_t RunErrorAddress(CodePlace where) {
  // Only the file's own name counts: the folder it was built in differs
  // between checkouts, the address must not.
  std::string_view file = where.file;
  if (const size_t slash = file.find_last_of('/'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  for (const char c : file) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  const uint32_t segment = 0x1000 + (hash % 0x6000);
  const uint32_t offset = (where.line * 7u) & 0xFFFF;
  return (segment << 16) | offset;
}

std::string RunErrorExplanation(int code, const std::string& folder) {
  std::string what;
  switch (code) {
    case dos_error::kFileNotFound: what = "a file the issue needs is not there"; break;
    case dos_error::kPathNotFound:
      what =
          "zelto#3.dat names a file it must not write: the issue is damaged or not a zelto issue "
          "(mkissue check zelto#3.dat tells what is wrong); copy it again";
      break;
    case dos_error::kTooManyOpenFiles: what = "too many files are open; close other programs and start it again"; break;
    case dos_error::kAccessDenied:
      what = "it may not write in its folder " + folder +
             "; make the folder writable, or start zelto-launch, which runs it in a folder of your own";
      break;
    case dos_error::kDiskRead:
      what = "zelto#3.dat is cut short or damaged (mkissue check zelto#3.dat tells what is wrong); copy it again";
      break;
    case dos_error::kDiskWrite: what = "the disk is full; free some space where " + folder + " is"; break;
    case kRangeCheckErrorCode:
      what = "zelto#3.dat holds a size out of range: the issue is damaged; copy it again";
      break;
    case dos_error::kHeapOverflow: what = "there is not enough memory; close other programs and start it again"; break;
    default: what = "the program cannot go on"; break;
  }
  return "zelto stopped with run-time error " + std::to_string(code) + ": " + what + ".";
}

namespace {

bool AnyTerminal() { return isatty(STDIN_FILENO) == 1 || isatty(STDOUT_FILENO) == 1 || isatty(STDERR_FILENO) == 1; }

// The faithful line says only a number and an address: on a terminal a
// line of words follows on standard error, and with no terminal at all (a
// start from the desktop menu, whose output goes to the journal) the host
// shows them in a message box as well.
void ExplainRunError(int code) {
  std::error_code failed;
  const std::string folder = std::filesystem::current_path(failed).string();
  const std::string text = RunErrorExplanation(code, failed ? std::string(".") : folder);
  if (isatty(STDERR_FILENO) == 1) {
    std::fprintf(stderr, "%s\n", text.c_str());
  } else if (!AnyTerminal() && host) {
    host->ShowFailure("zelto: run-time error " + std::to_string(code), text);
  }
}

}  // namespace

void StopOnDosError(int dosError, CodePlace where) {
  if (dosError != 0) RunError(dosError, where);
}

void RunError(int code, CodePlace where) {
  const uint32_t address = RunErrorAddress(where);
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %d at %04X:%04X.", code, address >> 16, address & 0xFFFF);
  ConsoleWriteLine(line);
  if (runErrorStop != nullptr) runErrorStop(code);
  ExplainRunError(code);
  ExitProcess(code);
}

}  // namespace platform
