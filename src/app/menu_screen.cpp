#include "app/start_screens.h"
#include "gfx/fonts.h"
#include "gfx/frame_buffer.h"
#include "gfx/gif_loader.h"
#include "gfx/palette.h"
#include "gfx/screen_store.h"
#include "issue/data_file.h"
#include "issue/layout.h"
#include "state/program_state.h"

namespace app {

namespace {

constexpr std::string_view kMenuPicture = issue::kRequiredEntries[issue::kMenuPictureEntry].name;

// The page bar's strip, which the article viewer paints over and repairs.
constexpr uint16_t kStripLeft = 100, kStripRight = 540, kStripTop = 349, kStripBottom = 363;
constexpr uint16_t kStripWidth = kStripRight - kStripLeft + 1;

void CopyStrip() {
  for (uint16_t y = kStripTop; y <= kStripBottom; ++y)
    for (uint16_t x = kStripLeft; x <= kStripRight; ++x)
      gfx::WriteBufferByte(state::StripBuffer, gfx::GetPixel(x, y),
                           static_cast<uint16_t>((y - kStripTop) * kStripWidth + (x - kStripLeft)));
}

}  // namespace

void BuildMenuScreen() {
  gfx::OpenPicture(kMenuPicture);
  gfx::LoadPicturePalette();
  // White text and labels, the yellow flash of the page bar.
  gfx::SetDacEntry(255, 63, 63, 63);
  gfx::SetDacEntry(254, 63, 63, 63);
  gfx::SetDacEntry(253, 63, 63, 0);
  gfx::SavePalette();
  gfx::BlackOut();
  gfx::StartPictureDecode();
  gfx::DrawPicture();
  gfx::SaveScreen(state::XmsMem);
  for (const MainMenuItem& item : kMainMenuItems)
    gfx::DrawLabel(item.x1, item.y1, kLabelColour, item.label, gfx::LabelFont);
  gfx::SaveScreen(state::GalSav);
  gfx::ClosePicture();
  CopyStrip();
  gfx::FadeIn();
  issue::DeleteFile(kMenuPicture);
}

}  // namespace app
