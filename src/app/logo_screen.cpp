#include "app/start_screens.h"
#include "gfx/frame_buffer.h"
#include "gfx/gif_loader.h"
#include "gfx/mouse.h"
#include "gfx/palette.h"
#include "issue/data_file.h"
#include "issue/layout.h"
#include "platform/clock.h"
#include "platform/keyboard.h"

namespace app {

namespace {

constexpr std::string_view kLogoPicture = issue::kRequiredEntries[issue::kLogoPictureEntry].name;

// The picture's colours go into the DAC and are kept as the fade's target;
// the DAC goes black and the picture is drawn unseen.
void DrawPictureUnseen(std::string_view fileName) {
  gfx::OpenPicture(fileName);
  gfx::LoadPicturePalette();
  gfx::SavePalette();
  gfx::BlackOut();
  gfx::StartPictureDecode();
  gfx::DrawPicture();
}

}  // namespace

void ShowLogoScreen() {
  DrawPictureUnseen(kLogoPicture);
  gfx::FadeIn();
  gfx::ClosePicture();
  issue::DeleteFile(kLogoPicture);
  // The pointer is not drawn here; any key or button leaves.
  gfx::MouseState.left = false;
  gfx::MouseState.right = false;
  do {
    gfx::PollMouse();
    platform::AwaitInput();
  } while (!platform::KeyWaiting() && !gfx::MouseState.left && !gfx::MouseState.right);
  gfx::FadeToBlack();
  gfx::ClearScreen();
  while (platform::KeyWaiting()) (void)platform::TakeKey();
}

}  // namespace app
