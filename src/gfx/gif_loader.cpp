#include "gfx/gif_loader.h"

#include <algorithm>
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

// One data sub-block: its length byte, then that many bytes. False when the
// file has nothing more to give.
bool ReadSubBlock() {
  GifPicture& g = gifPicture;
  uint8_t length = 0;
  if (ReadFile(&length, 1) != 1) return false;
  const uint32_t got = length ? ReadFile(g.block, length) : 0;
  if (length && got == 0) return false;
  g.blockPosition = 0;
  g.blockUnread = static_cast<uint8_t>(got);
  return true;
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

// Draws the full row buffer at picture row rowY: one block move when the row
// lies inside one bank, else pixel by pixel. Only what lies on the 640x480
// screen is drawn: a row below it and the columns right of it are dropped,
// never wrapped round to the top or the left in 16-bit coordinates.
void DrawRow(uint16_t x0, uint16_t y0) {
  GifPicture& g = gifPicture;
  const uint32_t y = uint32_t{y0} + g.rowY;
  if (y < kScreenHeight && x0 < kScreenWidth) {
    const auto shown = static_cast<uint16_t>(std::min<uint32_t>(g.width, kScreenWidth - x0));
    const auto row = static_cast<uint16_t>(y);
    if (!PutSpan(x0, row, static_cast<uint16_t>(x0 + shown - 1), g.rowBuffer)) {
      for (uint16_t i = 0; i < shown; ++i) PutPixel(static_cast<uint16_t>(x0 + i), row, g.rowBuffer[i]);
    }
  }
  StepRow();
}

bool DecodableLayout() {
  const GifPicture& g = gifPicture;
  return g.fileOpen && g.width != 0 && g.width <= kGifMaxWidth && g.height != 0 &&
         g.minimumCodeSize >= kLowestMinimumCodeSize && g.minimumCodeSize <= kHighestMinimumCodeSize;
}

constexpr uint32_t kHistoryMask = kGifHistoryBytes - 1;

// Draws every full row the written pixels hold, in order. False once the
// picture's last row is drawn: any further pixel would be more than the
// picture holds.
bool DrawFullRows(uint16_t x0, uint16_t y0) {
  GifPicture& g = gifPicture;
  while (g.written - g.rowStart >= g.width) {
    const uint32_t at = g.rowStart & kHistoryMask;
    const uint32_t beforeWrap = std::min<uint32_t>(g.width, kGifHistoryBytes - at);
    std::copy_n(g.history + at, beforeWrap, g.rowBuffer);
    std::copy_n(g.history, g.width - beforeWrap, g.rowBuffer + beforeWrap);
    g.rowStart += g.width;
    DrawRow(x0, y0);
    if (++g.rowsDrawn >= g.height) return false;
  }
  return true;
}

// Writes the string of an entry back to front along its prefix chain. The
// chain of a table the decode accepted is exactly `length` long; the bound
// only guards that.
void WalkString(uint16_t code, uint16_t length) {
  GifPicture& g = gifPicture;
  uint32_t at = g.written + length;
  uint16_t c = code;
  while (c >= g.clearCode && at > g.written + 1) {
    g.history[--at & kHistoryMask] = g.suffixTable[c];
    c = g.prefixTable[c];
  }
  g.history[--at & kHistoryMask] = static_cast<uint8_t>(c);
}

// Appends the string of code (length pixels) to the written pixels and
// answers its first pixel: a single pixel, a copy of where the string was
// written before while the history still holds it, or a walk of the chain.
inline uint8_t WriteString(uint16_t code, uint16_t length) {
  GifPicture& g = gifPicture;
  const uint32_t to = g.written & kHistoryMask;
  uint8_t* const out = g.history + to;
  if (code < g.clearCode) {
    *out = static_cast<uint8_t>(code);
    ++g.written;
    return *out;
  }
  const uint32_t from = g.offsetTable[code];
  // Intact while the copy's end, overshoot included, has not come round to it.
  if (g.written + length + kGifHistorySlack - from > kGifHistoryBytes) {
    WalkString(code, length);
  } else if (const uint32_t fromAt = from & kHistoryMask;
             fromAt + length <= kGifHistoryBytes && to + length <= kGifHistoryBytes) {
    // 16 bytes at a time, each loaded before it is stored: the source may
    // end less than 16 bytes before the string's place. What lands past the
    // string is written over next.
    const uint8_t* in = g.history + fromAt;
    for (uint32_t i = 0; i < length; i += 16) {
      uint8_t chunk[16];
      std::memcpy(chunk, in + i, 16);
      std::memcpy(out + i, chunk, 16);
    }
  } else {
    for (uint32_t i = 0; i < length; ++i)
      g.history[(g.written + i) & kHistoryMask] = g.history[(from + i) & kHistoryMask];
  }
  g.written += length;
  return *out;
}

// The LZW decode of one picture, drawn with its top-left corner at (x0, y0).
// Ends at the end code or at the first sign of broken data. The code
// reader's state (bit buffer, place in the block) and the table's size
// live in locals while it runs and go back into gifPicture when it ends.
void DecodeAt(uint16_t x0, uint16_t y0) {
  GifPicture& g = gifPicture;
  g.written = 0;
  g.rowStart = 0;
  g.rowsDrawn = 0;
  if (!DecodableLayout()) return;

  const uint8_t* in = g.block + g.blockPosition;
  unsigned inLeft = g.blockUnread;
  unsigned bits = g.bitsUnread;
  uint8_t lastByte = g.bitByte;
  uint32_t bitBuffer = uint32_t{lastByte} >> (8 - bits);
  const uint16_t clearCode = g.clearCode;
  const uint16_t endCode = g.endCode;
  unsigned codeSize = g.codeSize;
  unsigned nextCode = g.nextCode;
  unsigned codeLimit = g.codeLimit;

  struct WriteBack {
    GifPicture& g;
    const uint8_t*& in;
    unsigned &inLeft, &bits;
    uint8_t& lastByte;
    unsigned &codeSize, &nextCode, &codeLimit;
    ~WriteBack() {
      g.blockPosition = static_cast<uint8_t>(in - g.block);
      g.blockUnread = static_cast<uint8_t>(inLeft);
      g.bitsUnread = static_cast<uint8_t>(bits);
      g.bitByte = lastByte;
      g.codeSize = static_cast<uint16_t>(codeSize);
      g.nextCode = static_cast<uint16_t>(nextCode);
      g.codeLimit = static_cast<uint16_t>(codeLimit);
    }
  } writeBack{g, in, inLeft, bits, lastByte, codeSize, nextCode, codeLimit};

  auto lengthOf = [&](unsigned code) -> uint16_t { return code < clearCode ? 1 : g.lengthTable[code]; };
  // An entry is the prefix's string, written at prefixAt, and one pixel.
  auto storeEntry = [&](uint16_t prefix, uint32_t prefixAt, uint8_t suffix) {
    if (nextCode >= kGifTableSize) return;  // full: nothing more until a clear code
    g.prefixTable[nextCode] = prefix;
    g.suffixTable[nextCode] = suffix;
    g.lengthTable[nextCode] = static_cast<uint16_t>(lengthOf(prefix) + 1);
    g.offsetTable[nextCode] = prefixAt;
    ++nextCode;
  };
  auto rowsDone = [&] { return g.written - g.rowStart >= g.width && !DrawFullRows(x0, y0); };

  // Where the stream stands: the table is only defined after a clear code,
  // and the first code after a clear code is a pixel of its own.
  enum class Expecting : uint8_t { FirstClear, FirstAfterClear, AnyCode };
  Expecting expecting = Expecting::FirstClear;
  uint16_t previousCode = 0;
  uint8_t previousFirst = 0;  // the first pixel of previousCode's string
  uint32_t previousAt = 0;    // where previousCode's string was written
  for (;;) {
    // The next code, least significant bit first: whole bytes go into the
    // bit buffer until it holds codeSize bits (empty sub-blocks are
    // stepped over). The decode ends when the data ends first.
    while (bits < codeSize) {
      while (inLeft == 0) {
        if (!ReadSubBlock()) return;
        in = g.block;
        inLeft = g.blockUnread;
      }
      lastByte = *in++;
      --inLeft;
      bitBuffer |= uint32_t{lastByte} << bits;
      bits += 8;
    }
    auto code = static_cast<uint16_t>(bitBuffer & ((1u << codeSize) - 1));
    bitBuffer >>= codeSize;
    bits -= codeSize;

    if (code == clearCode) {
      // Two clear codes in a row are one reset.
      codeSize = g.minimumCodeSize + 1u;
      nextCode = endCode + 1u;
      codeLimit = 1u << codeSize;
      expecting = Expecting::FirstAfterClear;
      continue;
    }
    if (expecting == Expecting::FirstClear || code == endCode) return;
    uint8_t first = 0;
    const uint32_t at = g.written;
    if (expecting == Expecting::FirstAfterClear) {
      if (code >= nextCode) code = 0;
      first = WriteString(code, 1);
      if (rowsDone()) return;
      expecting = Expecting::AnyCode;
    } else {
      if (code < nextCode) {
        first = WriteString(code, lengthOf(code));
        storeEntry(previousCode, previousAt, first);
      } else if (code == nextCode) {
        // The string about to be made: the previous string and its own
        // first pixel, which the copy has not written yet.
        storeEntry(previousCode, previousAt, previousFirst);
        const uint16_t length = lengthOf(code);
        first = WriteString(code, length);
        g.history[(at + length - 1) & kHistoryMask] = previousFirst;
      } else {
        return;  // a code beyond the table: the data is broken
      }
      if (rowsDone()) return;
      if (nextCode >= codeLimit && codeSize < kGifMaxCodeSize) {
        codeLimit *= 2;
        ++codeSize;
      }
    }
    previousCode = code;
    previousFirst = first;
    previousAt = at;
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
  g.codeSize = static_cast<uint16_t>(g.minimumCodeSize + 1);
  // A size beyond 12 bits is refused by the decode; the shift stays defined.
  g.clearCode = g.minimumCodeSize < 16 ? static_cast<uint16_t>(1u << g.minimumCodeSize) : 0;
  g.endCode = static_cast<uint16_t>(g.clearCode + 1);
  g.blockPosition = 0;
  g.blockUnread = 0;
  g.bitsUnread = 0;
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
