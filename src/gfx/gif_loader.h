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
// The decoded pixels of a picture stay in one window of this many bytes: a
// whole 640x480 picture fits. A taller one moves its newest half to the
// front when the window fills; entries whose strings were left behind are
// then walked along their prefix chains.
inline constexpr uint32_t kGifHistoryBytes = 640 * 480 + 16384;
// Ahead of the window, the 256 single pixels, so that every code's string
// is a copy from somewhere in the history.
inline constexpr uint32_t kGifPixelArea = 256 + 16;
// The data sub-blocks' bytes are gathered this many at a time, their
// length bytes left out.
inline constexpr uint32_t kGifCodeBytes = 4096;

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
