// The picture loader: the file read through its buffer, the LZW code loop
// that writes a row at a time, and the rows drawn into the frame buffer.
#include "gfx/gif_loader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "gfx/frame_buffer.h"
#include "gfx/palette.h"
#include "platform/dos_files.h"

namespace gfx {

namespace {

// The decoder's whole state: the file and its buffer, the code stream, the
// string table and the pixel history. The one picture of the program; the
// tables are reused from picture to picture.
struct GifPicture {
  // The gathered bytes of the code stream; 8 more, so that the code reader
  // can load a whole word at its last byte. First, so that the code loop
  // reaches them, the table and the history from one register.
  uint8_t codeBytes[kGifCodeBytes + 8] = {};

  platform::files::Handle file = 0;
  bool fileOpen = false;

  uint16_t width = 0;
  uint16_t height = 0;
  bool interlaced = false;
  uint8_t pass = 0;   // interlace pass 0..3
  uint16_t rowY = 0;  // picture row of the next full row

  uint8_t minimumCodeSize = 0;
  uint16_t clearCode = 0;
  // The end code is clearCode + 1. The code width and the next free entry
  // live in the decode's own state while it runs.

  // The file is read through this buffer, a few kilobytes a read.
  uint8_t fileBuffer[8192] = {};
  uint16_t fileBufferPosition = 0;
  uint16_t fileBufferFill = 0;
  // Bytes of the current data sub-block not yet gathered.
  uint8_t blockUnread = 0;

  // String table: entry e is the string of its prefix followed by one
  // pixel, `length` pixels long, written in the history at `offset` (where
  // the prefix's string was written, the next pixel behind it). Codes below
  // clearCode are the single pixels, at their own place in the pixel area;
  // the entries of the clear and end codes only mark them as no string.
  // One slot more, written and never read while the table is full.
  struct StringEntry {
    uint32_t offset;
    uint16_t length;
    uint16_t prefix;
  };
  StringEntry stringTable[kGifTableSize + 1] = {};
  // The last pixel of each entry whose string the history no longer holds.
  uint8_t suffixTable[kGifTableSize] = {};
  // The single pixels, then the decoded pixels in order; full rows are drawn
  // straight from here.
  uint8_t history[kGifPixelArea + kGifHistoryBytes] = {};
  uint16_t rowsDrawn = 0;  // full rows drawn since the decode started
};

GifPicture gifPicture;

}  // namespace

PictureProgress CurrentPicture() {
  const GifPicture& g = gifPicture;
  return {g.width, g.height, g.clearCode, g.rowsDrawn};
}

namespace {

namespace files = platform::files;

constexpr uint8_t kLowestMinimumCodeSize = 2;
constexpr uint8_t kHighestMinimumCodeSize = kGifMaxCodeSize - 1;
constexpr uint32_t kScreenWidth = 640;
constexpr uint32_t kScreenHeight = 480;

// Reads up to count bytes at the file's position through the file buffer;
// the answer is how many arrived (0 when the file is not open or has ended).
uint32_t ReadFile(void* buffer, uint32_t count) {
  GifPicture& g = gifPicture;
  if (!g.fileOpen) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    if (g.fileBufferPosition == g.fileBufferFill) {
      uint32_t got = 0;
      g.fileBufferPosition = g.fileBufferFill = 0;
      if (files::Read(g.file, g.fileBuffer, sizeof g.fileBuffer, got) != 0 || got == 0) break;
      g.fileBufferFill = static_cast<uint16_t>(got);
    }
    const uint32_t take = std::min<uint32_t>(count - done, g.fileBufferFill - g.fileBufferPosition);
    std::copy_n(g.fileBuffer + g.fileBufferPosition, take, out + done);
    g.fileBufferPosition = static_cast<uint16_t>(g.fileBufferPosition + take);
    done += take;
  }
  return done;
}

void SeekFile(uint32_t position) {
  GifPicture& g = gifPicture;
  g.fileBufferPosition = g.fileBufferFill = 0;
  if (g.fileOpen) files::Seek(g.file, position);
}

uint16_t ReadLe16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// Moves the code bytes not yet read, [in, end), to the front of codeBytes
// and gathers more behind them from the data sub-blocks (length bytes left
// out, empty blocks stepped over). Answers the end of the gathered bytes;
// the buffer stays short of full only when the file has ended.
const uint8_t* GatherCodeBytes(const uint8_t* in, const uint8_t* end) {
  GifPicture& g = gifPicture;
  const auto kept = static_cast<uint32_t>(end - in);
  std::memmove(g.codeBytes, in, kept);
  uint8_t* out = g.codeBytes + kept;
  const uint8_t* const full = g.codeBytes + kGifCodeBytes;
  while (out < full) {
    if (g.blockUnread == 0) {
      if (ReadFile(&g.blockUnread, 1) != 1) break;
      continue;
    }
    const uint32_t want = std::min<uint32_t>(g.blockUnread, static_cast<uint32_t>(full - out));
    const uint32_t got = ReadFile(out, want);
    out += got;
    g.blockUnread = static_cast<uint8_t>(g.blockUnread - got);
    if (got < want) break;  // the file ended inside the block
  }
  return out;
}

// The row that the next full row goes to, after the one at rowY: every row
// in turn, or the four interlace passes (every 8th row from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1).
void StepRow() {
  GifPicture& g = gifPicture;
  if (!g.interlaced) {
    ++g.rowY;
    return;
  }
  static constexpr uint8_t kPassStep[4] = {8, 8, 4, 2};
  static constexpr uint8_t kPassStart[4] = {0, 4, 2, 1};
  uint32_t next = uint32_t{g.rowY} + kPassStep[g.pass & 3];
  // A picture shorter than a pass's first row skips that pass.
  while (next >= g.height && g.pass < 3) {
    ++g.pass;
    next = kPassStart[g.pass];
  }
  g.rowY = static_cast<uint16_t>(next);
}

// Draws one full row at picture row rowY: one block move when the row lies
// inside one bank, else pixel by pixel. Only what lies on the 640x480 screen
// is drawn: a row below it and the columns right of it are dropped, never
// wrapped round to the top or the left in 16-bit coordinates.
void DrawRow(uint16_t x0, uint16_t y0, const uint8_t* pixels) {
  GifPicture& g = gifPicture;
  const uint32_t y = uint32_t{y0} + g.rowY;
  if (y < kScreenHeight && x0 < kScreenWidth) {
    const auto shown = static_cast<uint16_t>(std::min<uint32_t>(g.width, kScreenWidth - x0));
    const auto row = static_cast<uint16_t>(y);
    if (!PutSpan(x0, row, static_cast<uint16_t>(x0 + shown - 1), pixels)) {
      for (uint16_t i = 0; i < shown; ++i) PutPixel(static_cast<uint16_t>(x0 + i), row, pixels[i]);
    }
  }
  StepRow();
}

bool DecodableLayout() {
  const GifPicture& g = gifPicture;
  return g.fileOpen && g.width != 0 && g.width <= kGifMaxWidth && g.height != 0 &&
         g.minimumCodeSize >= kLowestMinimumCodeSize && g.minimumCodeSize <= kHighestMinimumCodeSize;
}

// An entry whose string the history no longer holds.
constexpr uint32_t kLeftBehind = UINT32_MAX;
// The longest string a table can make: each entry is one pixel longer than
// an earlier one.
constexpr uint32_t kLongestString = kGifTableSize;
// Copies move 16 bytes at a time and may write that far past a string.
constexpr uint32_t kCopyOvershoot = 16;
// Between two looks at the history's fill, at most a row and one string
// more are written: past this place, the newest half moves to the front.
constexpr uint32_t kMoveAt = kGifPixelArea + kGifHistoryBytes - kGifMaxWidth - kLongestString - kCopyOvershoot;
// Strings up to this long are written with one 8-byte move: nearly every
// string of a noisy picture, most strings of any.
constexpr uint32_t kShortString = 8;
// Set in the length of the entries the code loop leaves to RunSlowCode:
// the clear and end codes (length 0) and the entries left behind by the
// history. Every string is shorter.
constexpr uint16_t kNoCopy = 0x8000;
static_assert(kLongestString < kNoCopy);

using StringEntry = GifPicture::StringEntry;

// A string of up to 8 pixels from its place in the history to out, in one
// move that may write past it.
inline void CopyShortString(uint8_t* out, const uint8_t* in) {
  uint64_t chunk;
  std::memcpy(&chunk, in, 8);
  std::memcpy(out, &chunk, 8);
}

// A string of length pixels (at least 1) from its place in the history to
// out, 16 bytes at a time, each chunk loaded before it is stored, as the
// source may end less than 16 bytes before out.
inline void CopyString(uint8_t* out, const uint8_t* in, uint32_t length) {
  for (uint32_t i = 0; i < length; i += 16) {
    uint8_t chunk[16];
    std::memcpy(chunk, in + i, 16);
    std::memcpy(out + i, chunk, 16);
  }
}

// Writes the string of an entry the history no longer holds: its kept last
// pixels back to front along the prefix chain, down to a prefix whose
// string is still there, which is copied in front of them. The chain of a
// table the decode accepted is exactly `length` long; the bounds only
// guard that.
inline void WalkString(uint8_t* out, unsigned code, uint32_t length) {
  const GifPicture& g = gifPicture;
  uint8_t* at = out + length;
  unsigned c = code;
  while (g.stringTable[c].offset == kLeftBehind && at > out + 1) {
    *--at = g.suffixTable[c];
    c = g.stringTable[c].prefix;
  }
  const StringEntry& rest = g.stringTable[c];
  if (rest.offset == kLeftBehind) return;
  const auto count = std::min<uint32_t>(rest.length, static_cast<uint32_t>(at - out));
  const uint8_t* from = g.history + rest.offset + count;
  for (uint32_t i = 0; i < count; ++i) *--at = *--from;
}

// Moves the newest half of the history to the front, behind the pixel
// area. The table's strings go with it, or, left behind, keep their last
// pixel for the walk. Answers how far everything moved.
uint32_t MoveHistory(uint32_t at, unsigned firstEntry, unsigned nextCode) {
  GifPicture& g = gifPicture;
  const uint32_t from = at - kGifHistoryBytes / 2;
  const uint32_t distance = from - kGifPixelArea;
  for (unsigned e = firstEntry; e < nextCode; ++e) {
    StringEntry& entry = g.stringTable[e];
    if (entry.offset == kLeftBehind) continue;
    if (entry.offset < from) {
      g.suffixTable[e] = g.history[entry.offset + entry.length - 1];
      entry.offset = kLeftBehind;
      entry.length |= kNoCopy;
    } else {
      entry.offset -= distance;
    }
  }
  std::memmove(g.history + kGifPixelArea, g.history + from, at - from);
  return distance;
}

// The entry that the next code completes: the string just written at `at`
// and one pixel more, after the code `code`.
inline uint64_t PendingEntry(size_t at, size_t length, size_t code) {
  return uint64_t{at} | uint64_t{length + 1} << 32 | uint64_t{code} << 48;
}

inline void StoreEntry(StringEntry& entry, uint64_t pending) {
  static_assert(sizeof(StringEntry) == 8 && offsetof(StringEntry, length) == 4 && offsetof(StringEntry, prefix) == 6);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&entry, &pending, 8);
  } else {
    entry = {static_cast<uint32_t>(pending), static_cast<uint16_t>(pending >> 32),
             static_cast<uint16_t>(pending >> 48)};
  }
}

// Where the decode stands between two runs of the code loop.
struct CodeLoop {
  size_t position;  // bit of codeBytes where the next code starts
  size_t limit;     // bits gathered in codeBytes
  size_t codeSize;
  // 0 right after a clear code (and before the first): every code then
  // goes to RunSlowCode, and the first one makes no entry.
  size_t nextCode;
  uint64_t pending;  // the entry the next code completes, packed
  size_t at;         // where in the history the next string is written
  size_t rowEnd;     // where the row being collected ends
  size_t slowCode;   // the code that RunCodes left to RunSlowCode
  bool cleared;      // a clear code came: nothing is defined before it
  bool dataEnded;    // the last gather stopped short: the file has ended
};

// The width grows when nextCode passes the widest code of the current
// width. At 12 bits the width stays; with the table full, the spare slot
// takes the stores and nextCode stays until a clear code.
inline void Widen(size_t& codeSize, size_t& codeMask, size_t& nextCode) {
  if (nextCode > codeMask) {
    if (codeSize < kGifMaxCodeSize) {
      ++codeSize;
      codeMask = codeMask * 2 + 1;
    } else {
      nextCode = kGifTableSize;
    }
  }
}

enum class CodeLoopStop : uint8_t { RowsFull, FewCodeBytes, SlowCode };

// Every code that RunCodes runs adds at least one pixel, so the rest of a
// row takes at most this many bits of them.
inline size_t RowBits(const CodeLoop& loop) { return kGifMaxCodeSize * (loop.rowEnd - loop.at); }

// Runs the common codes, the single pixels and the table entries whose
// strings the history holds, until a row is full or another code comes,
// which is read and left in slowCode: the clear and end codes and the
// entries left behind carry kNoCopy in their length, and right after a
// clear code every code is at or past nextCode. With kChecked, it stops
// before a code that lies beyond the gathered bits; else the caller saw
// that they hold every code the rest of the row can take. It calls
// nothing, so its state lives in registers. Kept out of line, so that what
// its caller keeps does not take its registers, and, with GCC, not
// specialised for the one picture, so that the code bytes, the table and
// the history are reached from one register.
template <bool kChecked>
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::noipa]]
#else
[[gnu::noinline]]
#endif
CodeLoopStop
RunCodes(CodeLoop& loop, GifPicture& g) {
  StringEntry* const table = g.stringTable;
  size_t position = loop.position;
  size_t codeSize = loop.codeSize;
  size_t codeMask = (size_t{1} << codeSize) - 1;
  size_t nextCode = loop.nextCode;
  uint64_t pending = loop.pending;
  size_t at = loop.at;
  const size_t rowEnd = loop.rowEnd;
  const size_t limit = loop.limit;
  CodeLoopStop stop;

  for (;;) {
    if constexpr (kChecked) {
      if (position + codeSize > limit) {
        stop = CodeLoopStop::FewCodeBytes;
        break;
      }
    }
    // Least significant bit first, from the 8 bytes at the code's first
    // byte (codeBytes has room for them past the gathered bytes).
    uint64_t word;
    std::memcpy(&word, g.codeBytes + (position >> 3), 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const size_t code = (word >> (position & 7)) & codeMask;
    position += codeSize;
    if (code >= nextCode) {
      loop.slowCode = code;
      stop = CodeLoopStop::SlowCode;
      break;
    }
    const StringEntry entry = table[code];
    const size_t length = entry.length;
    if (length > kShortString) [[unlikely]] {
      if (length & kNoCopy) {
        loop.slowCode = code;
        stop = CodeLoopStop::SlowCode;
        break;
      }
      CopyString(g.history + at, g.history + entry.offset, static_cast<uint32_t>(length));
    } else {
      CopyShortString(g.history + at, g.history + entry.offset);
    }
    // The entry of the previous string and this one's first pixel.
    StoreEntry(table[nextCode++], pending);
    Widen(codeSize, codeMask, nextCode);
    pending = PendingEntry(at, length, code);
    at += length;
    if (at >= rowEnd) {
      stop = CodeLoopStop::RowsFull;
      break;
    }
  }
  loop.position = position;
  loop.codeSize = codeSize;
  loop.nextCode = nextCode;
  loop.pending = pending;
  loop.at = at;
  return stop;
}

// The code that RunCodes left: a clear code, the end code, the first code
// after a clear code, the entry about to be made, an entry whose string the
// history no longer holds, or a code beyond the table. Answers false when
// the decode ends with it.
bool RunSlowCode(CodeLoop& loop, GifPicture& g, size_t clearCode) {
  size_t code = loop.slowCode;
  uint8_t* const out = g.history + loop.at;
  size_t length;
  if (code == clearCode) {
    // Two clear codes in a row are one reset.
    loop.codeSize = g.minimumCodeSize + 1u;
    loop.nextCode = 0;
    loop.cleared = true;
    return true;
  }
  if (code == clearCode + 1 || !loop.cleared) return false;  // the end code, or no clear code first
  if (loop.nextCode == 0) {
    // The first code after a clear code makes no entry; one beyond the
    // table is pixel 0.
    if (code > clearCode) code = 0;
    *out = static_cast<uint8_t>(code);
    length = 1;
    loop.nextCode = clearCode + 2;
  } else if (code == loop.nextCode) {
    // The entry about to be made: the previous string and its own first
    // pixel, which the copy has not written yet.
    StoreEntry(g.stringTable[loop.nextCode++], loop.pending);
    const auto previousAt = static_cast<uint32_t>(loop.pending);
    length = static_cast<uint32_t>(loop.pending >> 32 & 0xFFFF);
    const uint8_t previousFirst = g.history[previousAt];
    CopyString(out, g.history + previousAt, static_cast<uint32_t>(length));
    out[length - 1] = previousFirst;
  } else if (code < loop.nextCode) {
    // An entry whose string the history no longer holds.
    length = g.stringTable[code].length & ~uint32_t{kNoCopy};
    WalkString(out, static_cast<unsigned>(code), static_cast<uint32_t>(length));
    StoreEntry(g.stringTable[loop.nextCode++], loop.pending);
  } else {
    return false;  // a code beyond the table: the data is broken
  }
  size_t codeMask = (size_t{1} << loop.codeSize) - 1;
  Widen(loop.codeSize, codeMask, loop.nextCode);
  loop.pending = PendingEntry(loop.at, length, code);
  loop.at += length;
  return true;
}

// Moves the code bytes from the next code's first one to the front and
// gathers more behind them; answers whether any arrived.
bool GatherMore(CodeLoop& loop) {
  GifPicture& g = gifPicture;
  const uint8_t* const next = g.codeBytes + (loop.position >> 3);
  const uint8_t* const end = g.codeBytes + (loop.limit >> 3);
  const uint8_t* const gathered = GatherCodeBytes(next, end);
  loop.dataEnded = gathered < g.codeBytes + kGifCodeBytes;
  loop.position &= 7;
  const auto kept = static_cast<size_t>(end - next);
  loop.limit = static_cast<size_t>(gathered - g.codeBytes) * 8;
  return static_cast<size_t>(gathered - g.codeBytes) > kept;
}

// The LZW decode of one picture, drawn with its top-left corner at (x0, y0).
// Ends at the end code or at the first sign of broken data. Every string is
// a copy of where it was written before, or of the pixel area, and full
// rows go to the screen straight from the history. The common codes run in
// RunCodes, a row at a time, unchecked when the gathered bits hold all the
// codes of the rest of the row; between its runs, the other codes are
// decoded, rows drawn and code bytes gathered.
void DecodeAt(uint16_t x0, uint16_t y0) {
  GifPicture& g = gifPicture;
  g.rowsDrawn = 0;
  if (!DecodableLayout()) return;

  const unsigned clearCode = g.clearCode;
  const unsigned width = g.width;
  for (unsigned c = 0; c < 256; ++c) g.history[c] = static_cast<uint8_t>(c);
  // Wider pixel codes keep their low 8 bits.
  for (unsigned c = 0; c < clearCode; ++c) g.stringTable[c] = {c & 0xFF, 1, 0};
  g.stringTable[clearCode] = g.stringTable[clearCode + 1] = {0, kNoCopy, 0};

  CodeLoop loop{0, 0, g.minimumCodeSize + 1u, 0, 0, kGifPixelArea, kGifPixelArea + width, 0, false, false};
  for (;;) {
    if (loop.limit - loop.position < RowBits(loop) && !loop.dataEnded) GatherMore(loop);
    const bool checked = loop.limit - loop.position < RowBits(loop);
    switch (checked ? RunCodes<true>(loop, g) : RunCodes<false>(loop, g)) {
      case CodeLoopStop::FewCodeBytes:
        // The next code lies beyond the gathered bits: the decode ends when
        // no more arrive, the data ending inside a code.
        if (!GatherMore(loop)) return;
        continue;
      case CodeLoopStop::SlowCode:
        if (!RunSlowCode(loop, g, clearCode)) return;
        if (loop.at < loop.rowEnd) continue;
        break;
      case CodeLoopStop::RowsFull: break;
    }
    do {
      DrawRow(x0, y0, g.history + loop.rowEnd - width);
      loop.rowEnd += width;
      // Any further pixel would be more than the picture holds.
      if (++g.rowsDrawn >= g.height) return;
    } while (loop.at >= loop.rowEnd);
    if (loop.at > kMoveAt) {
      const uint32_t distance =
          MoveHistory(static_cast<uint32_t>(loop.at), clearCode + 2, static_cast<unsigned>(loop.nextCode));
      loop.at -= distance;
      loop.rowEnd -= distance;
      loop.pending -= distance;  // the previous string's place, in the low bits
    }
  }
}

}  // namespace

void OpenPicture(std::string_view fileName) {
  GifPicture& g = gifPicture;
  g.fileOpen = files::Open(fileName, files::Access::Read, g.file) == 0;
  g.fileBufferPosition = g.fileBufferFill = 0;
  uint8_t descriptor[10] = {};
  SeekFile(kGifImageDescriptorOffset);
  ReadFile(descriptor, sizeof descriptor);
  // descriptor: separator, left, top (unused: the caller places the picture),
  // width, height, flags.
  g.width = ReadLe16(descriptor + 5);
  g.height = ReadLe16(descriptor + 7);
  g.interlaced = (descriptor[9] & kGifInterlacedFlag) != 0;
  if (g.interlaced) g.pass = 0;
}

void LoadPicturePalette() {
  uint8_t table[768] = {};
  SeekFile(kGifColourTableOffset);
  ReadFile(table, sizeof table);
  for (int i = 0; i < 256; ++i)
    SetDacEntry(static_cast<uint8_t>(i), table[3 * i] >> 2, table[3 * i + 1] >> 2, table[3 * i + 2] >> 2);
  SeekFile(kGifMinimumCodeSizeOffset);
}

void StartPictureDecode() {
  GifPicture& g = gifPicture;
  g.minimumCodeSize = 0;
  ReadFile(&g.minimumCodeSize, 1);
  // A size beyond 12 bits is refused by the decode; the shift stays defined.
  g.clearCode = g.minimumCodeSize < 16 ? static_cast<uint16_t>(1u << g.minimumCodeSize) : 0;
  g.blockUnread = 0;
  g.rowY = 0;
}

void DrawPicture() { DecodeAt(0, 0); }

void DrawPictureAt(uint16_t x, uint16_t y) { DecodeAt(x, y); }

void ClosePicture() {
  GifPicture& g = gifPicture;
  if (g.fileOpen) files::Close(g.file);
  g.fileOpen = false;
}

}  // namespace gfx
