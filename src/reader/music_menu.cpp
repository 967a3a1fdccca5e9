// The music menu: the playing track, the two rows that switch tracks, and
// the VU meter, which moves every pass while music plays.
#include "reader/music_menu.h"

#include "gfx/fonts.h"
#include "gfx/mouse.h"
#include "gfx/palette.h"
#include "gfx/screen_store.h"
#include "platform/screen_text.h"
#include "reader/screen_places.h"
#include "reader/widgets.h"
#include "sound/music_control.h"
#include "sound/sound_config.h"
#include "state/program_state.h"

namespace reader {

namespace {

constexpr uint16_t kVuX = 410, kVuY = 280;
constexpr uint16_t kRowLeft = 50, kRowRight = 378;
constexpr uint16_t kRowHeight = 20;

bool MusicPlays() {
  return sound::soundConfig.deviceNumber != sound::kDeviceNoSound && state::musicState != state::kMusicNone;
}

// Drawn with the palette's text colours dimmed: the bare menu picture, the
// playing track, the two rows and the cleared meter.
void DrawMenu() {
  gfx::RestoreScreen(state::XmsMem);
  gfx::DrawText(50, 160, kTextColour, 1, 1, "CURRENT TRACK : ");
  gfx::DrawText(178, 160, kTextColour, 1, 1, sound::TrackText(state::musicState));
  gfx::DrawText(kRowLeft, 200, kTextColour, 1, 1, sound::TrackText(1));
  gfx::DrawText(kRowLeft, 220, kTextColour, 1, 1, sound::TrackText(2));
  sound::DrawVuBackground(kVuX, kVuY);
  // The menu leads back to the main menu: its place stands alone.
  platform::ChangeScreenText(
      {.place = "/music",
       .heading = "music",
       .lines = {"CURRENT TRACK : " + std::string(WithoutTrailingBlanks(sound::TrackText(state::musicState))),
                 std::string(WithoutTrailingBlanks(sound::TrackText(1))),
                 std::string(WithoutTrailingBlanks(sound::TrackText(2)))}});
}

// The track whose row was clicked this pass, or 0. Row i spans y 180 + 20i
// to 200 + 20i; y 220 lies in both and row 1 is tested first.
uint8_t ChosenTrack() {
  for (uint8_t track = 1; track <= 2; ++track) {
    const auto top = static_cast<uint16_t>(180 + kRowHeight * track);
    const auto bottom = static_cast<uint16_t>(top + kRowHeight);
    if (PointerInRect(kRowLeft, top, kRowRight, bottom) &&
        HoverRow(kRowLeft, top, kRowRight, bottom, sound::TrackText(track)))
      return track;
  }
  return 0;
}

// The meter from the player's channels, once a pass.
void RefreshVuMeter() {
  if (!sound::activePlayer) return;
  sound::activePlayer->getPlayInfo(sound::currentPlayInfo);
  sound::DrawVuMeter(kVuX, kVuY);
}

}  // namespace

void MusicMenu() {
  if (MusicPlays()) state::hoverPassHook = RefreshVuMeter;
  ErasePointerAtMouse();
  FadeTextOut();
  const platform::ScreenTextScope text({});
  bool skipFadeIn = false;
  bool redraw = true;
  for (;;) {
    if (redraw) {
      DrawMenu();
      if (!skipFadeIn) FadeTextIn();
      skipFadeIn = false;
      redraw = false;
    }
    gfx::PollMouse();
    DrawPointerAtMouse();
    gfx::WaitRetrace();
    if (MusicPlays()) {
      RefreshVuMeter();
      if (const uint8_t track = ChosenTrack()) {
        // The menu is drawn again at once, without the text fade.
        sound::SwitchTrack(track);
        skipFadeIn = true;
        redraw = true;
        continue;
      }
    }
    BottomBar(BarMode::WithoutMusic);
    ErasePointerAtMouse();
    if (ScreenClosing()) break;
  }
  if (!state::barTookOver) {
    FadeTextOut();
    gfx::RestoreScreen(state::GalSav);
    FadeTextIn();
    DrawPointerAtMouse();
  }
  state::hoverPassHook = nullptr;
}

}  // namespace reader
