// The language run-time's error stop.
#include <cstdio>
#include <string>

#include "platform/machine.h"

namespace platform {

namespace {

// A stable stand-in for the code address of the failing call: the source
// file picks the segment, the line the offset.
uint32_t FakeCodeAddress(const std::source_location& where) {
  uint32_t hash = 2166136261u;
  for (const char* c = where.file_name(); *c; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  const uint32_t segment = 0x1000 + (hash % 0x6000);
  const uint32_t offset = (where.line() * 7u) & 0xFFFF;
  return (segment << 16) | offset;
}

}  // namespace

void RunError(int code, std::source_location where) {
  const uint32_t address = FakeCodeAddress(where);
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %d at %04X:%04X.", code, address >> 16, address & 0xFFFF);
  ConsoleWriteLine(line);
  ExitProcess(code);
}

}  // namespace platform
