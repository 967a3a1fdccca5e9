// The picture gallery: one GIF picture of the issue full screen with its own
// palette, until a click or Esc, then the screen under it back as it was.
#include <array>

#include "gfx/frame_buffer.h"
#include "gfx/gif_loader.h"
#include "gfx/mouse.h"
#include "gfx/palette.h"
#include "gfx/screen_store.h"
#include "issue/data_file.h"
#include "issue/layout.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "reader/reading_screens.h"
#include "reader/widgets.h"
#include "state/program_state.h"

namespace reader {

namespace {

// The DAC as it was when the picture was opened, for the way back.
std::array<uint8_t, 768> GalleryPalette{};

// The picture is decoded while the palette is black, so no partial picture
// is ever seen.
void DrawPictureInTheDark(std::string_view fileName, uint16_t x, uint16_t y) {
  gfx::OpenPicture(fileName);
  gfx::LoadPicturePalette();
  gfx::SavePalette();
  gfx::BlackOut();
  gfx::StartPictureDecode();
  gfx::DrawPictureAt(x, y);
  gfx::ClosePicture();
}

// Polls without drawing the pointer until a button is down or Esc is held.
void WaitForClickOrEsc() {
  while (true) {
    gfx::PollMouse();
    if (gfx::MouseState.left || gfx::MouseState.right) return;
    if (platform::ReadPort60() == platform::scan::kEsc) return;
    platform::AwaitInput();
  }
}

}  // namespace

void ShowPicture(std::string_view fileName, uint16_t x, uint16_t y, uint8_t entryIndex) {
  gfx::ReadPalette(GalleryPalette);
  ErasePointerAtMouse();
  gfx::SaveScreen(state::PicBuf);
  issue::ExtractEntry(issue::kDataFileName, entryIndex);

  gfx::FadeToBlack();
  gfx::ClearScreen();
  DrawPictureInTheDark(fileName, x, y);
  gfx::FadeIn();
  // The extracted file lives only until its picture is on the screen.
  issue::DeleteFile(fileName);

  WaitForClickOrEsc();
  if (platform::KeyWaiting()) (void)platform::TakeKey();

  gfx::FadeToWhite();
  gfx::SavedPalette = GalleryPalette;
  gfx::BlackOut();
  gfx::RestoreScreen(state::PicBuf);
  // The right click that closed the picture must not close the list too.
  gfx::MouseState.right = false;
  gfx::FadeIn();
  DrawPointerAtMouse();
}

}  // namespace reader
