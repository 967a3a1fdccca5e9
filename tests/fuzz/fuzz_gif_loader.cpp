// The picture loader on any bytes: opened, its palette loaded and decoded
// into the frame buffer at a place taken from the input's last four bytes
// (anywhere in 16-bit coordinates), then mkissue's picture check on the
// same bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "gfx/frame_buffer.h"
#include "gfx/gif_loader.h"
#include "issue_check.h"
#include "platform/hosts/hosts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int firstFreeHandle = [] {
    const int handle = fuzz::EnterScratchDirectory();
    platform::host = platform::MakeHeadlessHost();
    platform::ResetMachine();
    gfx::SetSvgaMode(0x101);
    return handle;
  }();
  const int handle = open("fuzz.gif", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  fuzz::WriteAt(handle, data, size, 0);
  close(handle);

  uint16_t x = 0;
  uint16_t y = 0;
  if (size >= 4) {
    x = static_cast<uint16_t>(data[size - 4] | data[size - 3] << 8);
    y = static_cast<uint16_t>(data[size - 2] | data[size - 1] << 8);
  }
  gfx::OpenPicture("fuzz.gif");
  gfx::LoadPicturePalette();
  gfx::StartPictureDecode();
  gfx::DrawPictureAt(x, y);
  gfx::ClosePicture();

  mkissue::PictureProblems({data, size});
  fuzz::CleanUp(firstFreeHandle);
  return 0;
}
