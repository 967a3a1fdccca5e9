// The language run-time's error stop.
#include <cstdio>
#include <string_view>

#include "platform/console.h"
#include "platform/host.h"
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

void StopOnDosError(int dosError, CodePlace where) {
  if (dosError != 0) RunError(dosError, where);
}

void RunError(int code, CodePlace where) {
  const uint32_t address = RunErrorAddress(where);
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %d at %04X:%04X.", code, address >> 16, address & 0xFFFF);
  ConsoleWriteLine(line);
  if (runErrorStop != nullptr) runErrorStop(code);
  ExitProcess(code);
}

}  // namespace platform
