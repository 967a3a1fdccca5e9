// The DOS file services of the current directory.
#pragma once

#include <cstdint>
#include <string_view>

// The answers are the DOS error numbers of the run-time error stop.
#include "platform/run_error.h"

namespace platform {

// File services of the current directory. Every call answers a DOS error
// number, 0 for success.
namespace files {
using Handle = int;
enum class Access : uint8_t { Read, Write, ReadWrite };
int Open(std::string_view name, Access access, Handle& handle);
int Create(std::string_view name, Handle& handle);  // truncates an existing file
int Read(Handle handle, void* buffer, uint32_t count, uint32_t& done);
int Write(Handle handle, const void* buffer, uint32_t count, uint32_t& done);
int Seek(Handle handle, uint32_t position);
int Size(Handle handle, uint32_t& size);
int Close(Handle handle);
int Delete(std::string_view name);
// True only for an existing plain file (not a directory).
bool IsPlainFile(std::string_view name);
}  // namespace files

}  // namespace platform
