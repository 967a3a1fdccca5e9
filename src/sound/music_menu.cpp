// The music menu: the playing track, the two rows that switch tracks, and
// the VU meter, which moves every pass while music plays.
#include "sound/music_menu.h"

#include "gfx/fonts.h"
#include "gfx/mouse.h"
#include "gfx/palette.h"
#include "gfx/screen_store.h"
#include "platform/platform.h"
#include "reader/widgets.h"
#include "sound/music_control.h"
#include "state/program_state.h"

namespace sound {

namespace {

constexpr uint16_t kVuX = 410, kVuY = 280;
constexpr uint16_t kRowLeft = 50, kRowRight = 378;
constexpr uint16_t kRowHeight = 20;

bool MusicPlays() { return soundConfig.deviceNumber != kDeviceNoSound && state::musicState != state::kMusicNone; }

// Drawn with the palette's text colours dimmed: the bare menu picture, the
// playing track, the two rows and the cleared meter.
void DrawMenu() {
  gfx::RestoreScreen(state::XmsMem);
  gfx::DrawText(50, 160, reader::kTextColour, 1, 1, "CURRENT TRACK : ");
  gfx::DrawText(178, 160, reader::kTextColour, 1, 1, TrackText(state::musicState));
  gfx::DrawText(kRowLeft, 200, reader::kTextColour, 1, 1, TrackText(1));
  gfx::DrawText(kRowLeft, 220, reader::kTextColour, 1, 1, TrackText(2));
  DrawVuBackground(kVuX, kVuY);
}

// The track whose row was clicked this pass, or 0. Row i spans y 180 + 20i
// to 200 + 20i; y 220 lies in both and row 1 is tested first.
uint8_t ChosenTrack() {
  for (uint8_t track = 1; track <= 2; ++track) {
    const auto top = static_cast<uint16_t>(180 + kRowHeight * track);
    const auto bottom = static_cast<uint16_t>(top + kRowHeight);
    if (reader::PointerInRect(kRowLeft, top, kRowRight, bottom) &&
        reader::HoverRow(kRowLeft, top, kRowRight, bottom, TrackText(track)))
      return track;
  }
  return 0;
}

}  // namespace

void RefreshVuMeter() {
  if (!activePlayer) return;
  activePlayer->getPlayInfo(currentPlayInfo);
  DrawVuMeter(kVuX, kVuY);
}

void MusicMenu() {
  if (MusicPlays()) state::vuMeterLive = true;
  reader::ErasePointerAtMouse();
  reader::FadeTextOut();
  bool skipFadeIn = false;
  bool redraw = true;
  for (;;) {
    if (redraw) {
      DrawMenu();
      if (!skipFadeIn) reader::FadeTextIn();
      skipFadeIn = false;
      redraw = false;
    }
    gfx::PollMouse();
    reader::DrawPointerAtMouse();
    gfx::WaitRetrace();
    if (MusicPlays()) {
      RefreshVuMeter();
      if (const uint8_t track = ChosenTrack()) {
        // The menu is drawn again at once, without the text fade.
        SwitchTrack(track);
        skipFadeIn = true;
        redraw = true;
        continue;
      }
    }
    reader::BottomBar(reader::kBarWithoutMusic);
    reader::ErasePointerAtMouse();
    if (reader::ScreenClosing()) break;
  }
  if (!state::barTookOver) {
    reader::FadeTextOut();
    gfx::RestoreScreen(state::GalSav);
    reader::FadeTextIn();
    reader::DrawPointerAtMouse();
  }
  state::vuMeterLive = false;
}

}  // namespace sound
