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

// What a caller may read of the picture last opened: its size, the
// clear code of its decode, and how many full rows the decode has drawn.
struct PictureProgress {
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t clearCode = 0;
  uint16_t rowsDrawn = 0;
};
PictureProgress CurrentPicture();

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
