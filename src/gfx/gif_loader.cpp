#include "gfx/gif_loader.h"

#include "gfx/frame_buffer.h"
#include "gfx/palette.h"

namespace gfx {

GifPicture gifPicture;

namespace {

namespace files = platform::files;

constexpr uint8_t kLowestMinimumCodeSize = 2;
constexpr uint8_t kHighestMinimumCodeSize = kGifMaxCodeSize - 1;

// Reads up to count bytes at the file's position; the answer is how many
// arrived (0 when the file is not open or has ended).
uint32_t ReadFile(void* buffer, uint32_t count) {
  GifPicture& g = gifPicture;
  if (!g.fileOpen) return 0;
  uint32_t done = 0;
  if (files::Read(g.file, buffer, count, done) != 0) return 0;
  return done;
}

void SeekFile(uint32_t position) {
  if (gifPicture.fileOpen) files::Seek(gifPicture.file, position);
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

// The next byte of the data stream, reading sub-blocks as needed (empty
// ones are stepped over).
bool NextDataByte(uint8_t& byte) {
  GifPicture& g = gifPicture;
  while (g.blockUnread == 0)
    if (!ReadSubBlock()) return false;
  byte = g.block[g.blockPosition++];
  --g.blockUnread;
  return true;
}

// The next code, least significant bit first. False when the data ends
// before the code is complete.
bool ReadCode(uint16_t& code) {
  GifPicture& g = gifPicture;
  if (g.bitsUnread == 0) {
    if (!NextDataByte(g.bitByte)) return false;
    g.bitsUnread = 8;
  }
  uint32_t value = uint32_t{g.bitByte} >> (8 - g.bitsUnread);
  unsigned bits = g.bitsUnread;
  while (bits < g.codeSize) {
    if (!NextDataByte(g.bitByte)) return false;
    value |= uint32_t{g.bitByte} << bits;
    bits += 8;
  }
  g.bitsUnread = static_cast<uint8_t>(bits - g.codeSize);
  code = static_cast<uint16_t>(value & ((1u << g.codeSize) - 1));
  return true;
}

// Pushes the string of code c, last pixel first, and answers its first
// pixel. Table entries always extend a lower code, so the walk ends; the
// stack bound only guards that.
uint8_t ExpandCode(uint16_t c) {
  GifPicture& g = gifPicture;
  while (c >= g.clearCode && g.stackCount < kGifTableSize - 1) {
    g.pixelStack[g.stackCount++] = g.suffixTable[c];
    c = g.prefixTable[c];
  }
  const auto first = static_cast<uint8_t>(c);
  g.pixelStack[g.stackCount++] = first;
  return first;
}

uint8_t FirstPixelOf(uint16_t c) {
  const GifPicture& g = gifPicture;
  for (int depth = 0; c >= g.clearCode && depth < kGifTableSize; ++depth) c = g.prefixTable[c];
  return static_cast<uint8_t>(c);
}

void StoreEntry(uint16_t prefix, uint8_t suffix) {
  GifPicture& g = gifPicture;
  if (g.nextCode >= kGifTableSize) return;  // full: nothing more until a clear code
  g.prefixTable[g.nextCode] = prefix;
  g.suffixTable[g.nextCode] = suffix;
  ++g.nextCode;
}

void WidenCodesWhenDue() {
  GifPicture& g = gifPicture;
  if (g.nextCode >= g.codeLimit && g.codeSize < kGifMaxCodeSize) {
    g.codeLimit = static_cast<uint16_t>(g.codeLimit * 2);
    ++g.codeSize;
  }
}

void ResetTable() {
  GifPicture& g = gifPicture;
  g.codeSize = static_cast<uint16_t>(g.minimumCodeSize + 1);
  g.nextCode = static_cast<uint16_t>(g.endCode + 1);
  g.codeLimit = static_cast<uint16_t>(1u << g.codeSize);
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
// lies inside one bank, else pixel by pixel. A row that would lie beyond
// video memory (only a broken file is that tall) is not drawn.
void DrawRow(uint16_t x0, uint16_t y0) {
  GifPicture& g = gifPicture;
  const auto y = static_cast<uint16_t>(y0 + g.rowY);
  const uint32_t start = uint32_t{y} * frameBuffer.rowPitch + x0;
  if (start + g.width <= platform::kSvgaMemoryBytes &&
      !PutSpan(x0, y, static_cast<uint16_t>(x0 + g.width - 1), g.rowBuffer)) {
    for (uint16_t i = 0; i < g.width; ++i) PutPixel(static_cast<uint16_t>(x0 + i), y, g.rowBuffer[i]);
  }
  StepRow();
}

// Moves the stacked pixels into rows. False once the picture's last row is
// drawn: any further pixel would be more than the picture holds.
bool EmitStackedPixels(uint16_t x0, uint16_t y0) {
  GifPicture& g = gifPicture;
  while (g.stackCount != 0) {
    g.rowBuffer[g.rowFill++] = g.pixelStack[--g.stackCount];
    if (g.rowFill == g.width) {
      DrawRow(x0, y0);
      g.rowFill = 0;
      if (++g.rowsDrawn >= g.height) {
        g.stackCount = 0;
        return false;
      }
    }
  }
  return true;
}

bool DecodableLayout() {
  const GifPicture& g = gifPicture;
  return g.fileOpen && g.width != 0 && g.width <= kGifMaxWidth && g.height != 0 &&
         g.minimumCodeSize >= kLowestMinimumCodeSize && g.minimumCodeSize <= kHighestMinimumCodeSize;
}

// The LZW decode of the image data into rows drawn with their top-left
// corner at (x0, y0). Ends at the end code or at the first sign of broken
// data.
void DecodeAt(uint16_t x0, uint16_t y0) {
  GifPicture& g = gifPicture;
  g.stackCount = 0;
  g.rowFill = 0;
  g.rowsDrawn = 0;
  if (!DecodableLayout()) return;
  uint16_t previousCode = 0;
  uint16_t code = 0;
  // The string table is only defined after a clear code.
  if (!ReadCode(code) || code != g.clearCode) return;
  for (;;) {
    if (code == g.endCode) return;
    if (code == g.clearCode) {
      ResetTable();
      do {
        if (!ReadCode(code)) return;
      } while (code == g.clearCode);
      if (code == g.endCode) return;
      if (code >= g.nextCode) code = 0;
      g.pixelStack[g.stackCount++] = static_cast<uint8_t>(code);
      previousCode = code;
    } else if (code < g.nextCode) {
      const uint8_t first = ExpandCode(code);
      StoreEntry(previousCode, first);
      previousCode = code;
      WidenCodesWhenDue();
    } else if (code == g.nextCode) {
      // The string about to be made: the previous string and its own first pixel.
      StoreEntry(previousCode, FirstPixelOf(previousCode));
      ExpandCode(code);
      previousCode = code;
      WidenCodesWhenDue();
    } else {
      return;  // a code beyond the table: the data is broken
    }
    if (!EmitStackedPixels(x0, y0)) return;
    if (!ReadCode(code)) return;
  }
}

}  // namespace

void OpenPicture(std::string_view fileName) {
  GifPicture& g = gifPicture;
  g.fileOpen = files::Open(fileName, files::Access::Read, g.file) == 0;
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
