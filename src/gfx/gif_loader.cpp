#include "gfx/gif_loader.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "gfx/frame_buffer.h"
#include "gfx/palette.h"

namespace gfx {

GifPicture gifPicture;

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
constexpr unsigned kNoWidening = UINT32_MAX;

using StringEntry = GifPicture::StringEntry;

// A string of length pixels (at least 1) from its place in the history to
// out: 8 bytes, then 16 at a time, each chunk loaded before it is stored, as
// the source may end less than 16 bytes before out. Short strings, the most
// common, take one small move.
inline void CopyString(uint8_t* out, const uint8_t* in, uint32_t length) {
  uint64_t head;
  std::memcpy(&head, in, 8);
  std::memcpy(out, &head, 8);
  for (uint32_t i = 8; i < length; i += 16) {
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
    } else {
      entry.offset -= distance;
    }
  }
  std::memmove(g.history + kGifPixelArea, g.history + from, at - from);
  return distance;
}

// The entry that the next code completes: the string just written at `at`
// and one pixel more, after the code `code`.
inline uint64_t PendingEntry(uint32_t at, uint32_t length, unsigned code) {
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

// Where the code loop stands between two runs.
struct CodeLoop {
  const uint8_t* in;   // the next gathered code byte
  const uint8_t* end;  // the end of the gathered code bytes
  uint64_t bitBuffer;
  unsigned bits;  // bits of bitBuffer not yet used by a code
  unsigned codeSize;
  unsigned codeLimit;
  // 0 until the first clear code: nothing is defined before it. Right after
  // a clear code it is the end code: the first code makes no entry, and its
  // store lands in the end code's slot, which is never read.
  unsigned nextCode;
  uint64_t pending;  // the entry the next code completes, packed
  uint32_t at;       // where in the history the next string is written
  uint32_t rowEnd;   // where the row being collected ends
};

enum class CodeLoopStop : uint8_t { RowsFull, FewCodeBytes, Finished };

// Runs codes until a row is full, fewer than 8 code bytes are left, or the
// stream ends (the end code or broken data). It calls nothing, so its state
// lives in registers; the caller draws, gathers and moves the history.
// Kept out of line, so that what its caller keeps across calls does not
// take its registers.
[[gnu::noinline]] CodeLoopStop RunCodes(CodeLoop& loop, unsigned clearCode) {
  uint8_t* const history = gifPicture.history;
  StringEntry* const table = gifPicture.stringTable;
  const unsigned firstCodeSize = gifPicture.minimumCodeSize + 1u;
  const uint8_t* in = loop.in;
  const uint8_t* const end = loop.end;
  uint64_t bitBuffer = loop.bitBuffer;
  unsigned bits = loop.bits;
  unsigned codeSize = loop.codeSize;
  unsigned codeLimit = loop.codeLimit;
  unsigned nextCode = loop.nextCode;
  uint64_t pending = loop.pending;
  uint32_t at = loop.at;
  const uint32_t rowEnd = loop.rowEnd;
  CodeLoopStop stop;

  for (;;) {
    // The next code, least significant bit first, 8 bytes at a time.
    if (bits < codeSize) {
      if (end - in < 8) {
        stop = CodeLoopStop::FewCodeBytes;
        break;
      }
      uint64_t word;
      std::memcpy(&word, in, 8);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      bitBuffer |= word << bits;
      in += (63 - bits) >> 3;
      bits |= 56;
    }
    unsigned code = static_cast<unsigned>(bitBuffer & ((1u << codeSize) - 1));
    bitBuffer >>= codeSize;
    bits -= codeSize;

    uint32_t length;
    uint8_t* const out = history + at;
    if (code >= nextCode || code - clearCode < 2) {
      if (code == clearCode) {
        // Two clear codes in a row are one reset.
        codeSize = firstCodeSize;
        codeLimit = 1u << codeSize;
        nextCode = clearCode + 1;
        continue;
      }
      if (code == clearCode + 1 || nextCode == 0) {
        stop = CodeLoopStop::Finished;  // the end code, or no clear code first
        break;
      }
      if (nextCode == clearCode + 1) {
        code = 0;  // the first code after a clear code, beyond the table: pixel 0
      } else if (code == nextCode) {
        // The entry about to be made: the previous string and its own first
        // pixel, which the copy has not written yet.
        StoreEntry(table[nextCode++], pending);
        const auto previousAt = static_cast<uint32_t>(pending);
        length = static_cast<uint32_t>(pending >> 32 & 0xFFFF);
        const uint8_t previousFirst = history[previousAt];
        CopyString(out, history + previousAt, length);
        out[length - 1] = previousFirst;
        goto written;
      } else {
        stop = CodeLoopStop::Finished;  // a code beyond the table: the data is broken
        break;
      }
    }
    {
      const StringEntry entry = table[code];
      length = entry.length;
      if (entry.offset != kLeftBehind)
        CopyString(out, history + entry.offset, length);
      else
        WalkString(out, code, length);
    }
    // The entry of the previous string and this one's first pixel; with the
    // table full it lands in the spare slot, and nextCode stays.
    StoreEntry(table[nextCode], pending);
    nextCode += nextCode < kGifTableSize;

  written:
    if (nextCode >= codeLimit) {
      // At 12 bits the width stays; once the table is full nothing more is
      // stored until a clear code.
      if (codeSize < kGifMaxCodeSize) {
        codeLimit *= 2;
        ++codeSize;
      } else {
        codeLimit = kNoWidening;
      }
    }
    pending = PendingEntry(at, length, code);
    at += length;
    if (at >= rowEnd) {
      stop = CodeLoopStop::RowsFull;
      break;
    }
  }
  loop.in = in;
  loop.bitBuffer = bitBuffer;
  loop.bits = bits;
  loop.codeSize = codeSize;
  loop.codeLimit = codeLimit;
  loop.nextCode = nextCode;
  loop.pending = pending;
  loop.at = at;
  return stop;
}

// The LZW decode of one picture, drawn with its top-left corner at (x0, y0).
// Ends at the end code or at the first sign of broken data. Every string is
// a copy of where it was written before, or of the pixel area, and full
// rows go to the screen straight from the history. The codes run in
// RunCodes; between its runs, rows are drawn and code bytes gathered.
void DecodeAt(uint16_t x0, uint16_t y0) {
  GifPicture& g = gifPicture;
  g.rowsDrawn = 0;
  if (!DecodableLayout()) return;

  const unsigned clearCode = g.clearCode;
  const unsigned width = g.width;
  for (unsigned c = 0; c < 256; ++c) g.history[c] = static_cast<uint8_t>(c);
  // Wider pixel codes keep their low 8 bits.
  for (unsigned c = 0; c < clearCode; ++c) g.stringTable[c] = {c & 0xFF, 1, 0};

  const unsigned firstCodeSize = g.minimumCodeSize + 1u;
  CodeLoop loop{g.codeBytes,   g.codeBytes,          0, 0, firstCodeSize, 1u << firstCodeSize, 0, 0,
                kGifPixelArea, kGifPixelArea + width};
  for (;;) {
    switch (RunCodes(loop, clearCode)) {
      case CodeLoopStop::Finished: return;
      case CodeLoopStop::FewCodeBytes:
        loop.end = GatherCodeBytes(loop.in, loop.end);
        loop.in = g.codeBytes;
        if (loop.end - loop.in < 8) {
          // The last bytes of the data, one at a time; the decode ends when
          // the data ends inside a code.
          while (loop.bits < loop.codeSize && loop.in < loop.end) {
            loop.bitBuffer |= uint64_t{*loop.in++} << loop.bits;
            loop.bits += 8;
          }
          if (loop.bits < loop.codeSize) return;
        }
        break;
      case CodeLoopStop::RowsFull:
        do {
          DrawRow(x0, y0, g.history + loop.rowEnd - width);
          loop.rowEnd += width;
          // Any further pixel would be more than the picture holds.
          if (++g.rowsDrawn >= g.height) return;
        } while (loop.at >= loop.rowEnd);
        if (loop.at > kMoveAt) {
          const uint32_t distance = MoveHistory(loop.at, clearCode + 2, loop.nextCode);
          loop.at -= distance;
          loop.rowEnd -= distance;
          loop.pending -= distance;  // the previous string's place, in the low bits
        }
        break;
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
