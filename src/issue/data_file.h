// The reader's four operations on the issue data file. Every file operation
// is tested at once; the first failure ends the program through the
// run-time error stop with the DOS error number that fits (2 missing file,
// 3 refused name, 5 cannot create or remove, 100 read past the end, 101
// disk full). Nothing is cleaned up on that path.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace issue {

// The data file as the reader keeps it open for the whole run, with the key
// every text is unscrambled with, chosen from the whole text block when the
// file is opened (see ChooseScrambleKey).
struct OpenDataFile {
  platform::files::Handle handle = -1;
  uint8_t scrambleKey = 0;
};

// Opened once at start-up by OpenIssueDataFile and never closed.
extern OpenDataFile dataFile;

// Opens "zelto#3.dat" for reading into dataFile and chooses its key from
// the text block, before any text is read. A file that ends inside the
// block is no error here; only a text read from beyond its end is.
void OpenIssueDataFile();

// Creates, or overwrites, a file in the current directory named by
// directory entry `index` of `fileName` and fills it with that entry's bytes,
// copying through one 65500-byte buffer. Each of the seven entries the
// reader uses must carry its fixed name (in any case), any other entry a
// name that stays in the current directory; otherwise the stop is error 3,
// before anything is created.
void ExtractEntry(std::string_view fileName, uint8_t index);
// The bytes of directory entry `index` of `fileName` into `bytes`, in
// memory: no file is made. False, and nothing stopped, on anything that
// would make ExtractEntry stop (a name that is not the entry's, an entry
// past the end of the file, a failing file service), so that a caller can
// extract the entry then to stop exactly as extracting does.
bool TryReadEntry(std::string_view fileName, uint8_t index, std::vector<uint8_t>& bytes);
// The bytes of directory entry `index` of `fileName`, with the same checks
// and stops as ExtractEntry, but in memory: no file is made.
std::vector<uint8_t> ReadEntry(std::string_view fileName, uint8_t index);

// Reads byteCount bytes from the text block at relOffset into
// buffer[0 .. byteCount - 1] and unscrambles them; the rest of the buffer is
// left alone. The buffer must hold byteCount bytes.
void ReadText(OpenDataFile& file, std::span<uint8_t> buffer, uint32_t relOffset, uint16_t byteCount);

// True when name, in the current directory, is a plain file. Never fails.
bool FileExists(std::string_view name);

// Removes the file; a name that does not exist ends the program (error 2).
void DeleteFile(std::string_view name);

}  // namespace issue
