// The picture loader: opens one GIF file of the program's own fixed layout
// (a 256-entry global colour table right behind the 13-byte header, one
// image without a local colour table or extension blocks in front of it),
// loads its colours into the DAC and decodes its LZW data straight into the
// frame buffer, row by row, at a place the caller chooses.
//
// Callers keep the order OpenPicture, LoadPicturePalette, StartPictureDecode,
// DrawPicture or DrawPictureAt, ClosePicture, one picture at a time.
//
// Nothing is reported: a file that is missing, cut short or not of this
// layout draws what its data allows and no more. Decoding stops at the
// first sign of broken data (no clear code first, a code beyond the next
// free table entry, data that ends inside a code, more rows than the
// picture's height), and the screen keeps what was drawn.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_files.h"

namespace gfx {

inline constexpr uint32_t kGifColourTableOffset = 13;
inline constexpr uint32_t kGifImageDescriptorOffset = 781;
inline constexpr uint32_t kGifMinimumCodeSizeOffset = 791;
inline constexpr uint8_t kGifInterlacedFlag = 0x40;
inline constexpr uint16_t kGifMaxWidth = 802;
inline constexpr uint16_t kGifTableSize = 4096;
inline constexpr uint16_t kGifMaxCodeSize = 12;
inline constexpr uint32_t kGifHistoryBytes = 1u << 18;
// Copies move 16 bytes at a time and may write that far past a string.
inline constexpr uint32_t kGifHistorySlack = 16;

struct GifPicture {
  platform::files::Handle file = 0;
  bool fileOpen = false;

  uint16_t width = 0;
  uint16_t height = 0;
  bool interlaced = false;
  uint8_t pass = 0;   // interlace pass 0..3
  uint16_t rowY = 0;  // picture row of the next full row

  uint8_t minimumCodeSize = 0;
  uint16_t codeSize = 0;  // current code width, minimumCodeSize + 1 up to 12
  uint16_t clearCode = 0;
  uint16_t endCode = 0;
  uint16_t nextCode = 0;   // next free string-table entry
  uint16_t codeLimit = 0;  // 2^codeSize: reaching it widens the codes

  // The file is read through this buffer, a few kilobytes a read.
  uint8_t fileBuffer[8192] = {};
  uint16_t fileBufferPosition = 0;
  uint16_t fileBufferFill = 0;
  // The current data sub-block.
  uint8_t block[255] = {};
  uint8_t blockPosition = 0;
  uint8_t blockUnread = 0;
  // Bits of the last block byte that no code has used yet (its high bits).
  uint8_t bitByte = 0;
  uint8_t bitsUnread = 0;

  // String table: entry e is the string of prefixTable[e] followed by the
  // pixel suffixTable[e]. Codes below clearCode are single pixels and are
  // never stored.
  uint16_t prefixTable[kGifTableSize] = {};
  uint8_t suffixTable[kGifTableSize] = {};
  // For each entry, the length of its string.
  uint16_t lengthTable[kGifTableSize] = {};
  // The decoded pixels in order, the last kGifHistoryBytes of them kept:
  // an entry's string is the previous code's string and the next pixel, so
  // it lies in the history where that code's string was written, at
  // offsetTable[entry] pixels from the decode's start, and is copied from
  // there while the history still holds it (else it is walked along the
  // prefix chain). Full rows are taken from the history into rowBuffer.
  uint32_t offsetTable[kGifTableSize] = {};
  uint8_t history[kGifHistoryBytes + kGifHistorySlack] = {};
  uint32_t written = 0;   // pixels written since the decode started
  uint32_t rowStart = 0;  // where in the written pixels the row being collected starts
  uint8_t rowBuffer[kGifMaxWidth] = {};
  uint16_t rowsDrawn = 0;  // full rows drawn since the decode started
};

// The one picture of the program; the tables are reused from picture to
// picture.
extern GifPicture gifPicture;

// Opens the file and reads the image descriptor: width, height, interlacing.
void OpenPicture(std::string_view fileName);
// The colour table into DAC entries 0..255 (8-bit components to 6-bit); the
// file is left at the minimum code size byte.
void LoadPicturePalette();
// Reads the minimum code size and readies the decoder.
void StartPictureDecode();
void DrawPicture();
void DrawPictureAt(uint16_t x, uint16_t y);
void ClosePicture();

}  // namespace gfx
