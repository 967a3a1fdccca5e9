#include "sound/music_control.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "gfx/frame_buffer.h"
#include "issue/data_file.h"
#include "issue/layout.h"
#include "state/program_state.h"

namespace sound {

ModuleHandle moduleHandle = 0;
const ModulePlayer* activePlayer = nullptr;
PlayInfo currentPlayInfo{};

namespace {

constexpr size_t kTrackTextLength = 41;
constexpr int kTopLevel = 64;
constexpr int kBackgroundBars = 14;
constexpr int kBarPitch = 11;
constexpr int kBarWidth = 10;
constexpr uint8_t kClearColour = 0;

// The track table before its padding: the two modules with their composer,
// and the entry shown when nothing plays.
constexpr std::string_view kTrackTitles[] = {"", "  \"LOFT\" by Wobble", "  \"HAPPYNESS\" by Wobble", "  NO MUSIC"};

// The colour bands of a lit level line.
uint8_t LevelColour(int level) {
  if (level <= 10) return 251;
  if (level <= 30) return 32;
  if (level <= 50) return 255;
  return 249;
}

void DrawLevelLine(uint16_t x0, uint16_t y0, int bar, int level, uint8_t colour) {
  const auto y = static_cast<uint16_t>(y0 - 2 * level);
  const auto left = static_cast<uint16_t>(x0 + kBarPitch * bar + 1);
  const auto right = static_cast<uint16_t>(left + kBarWidth - 1);
  // A line that shows its colour already is left as it is: from one pass to
  // the next most lines of a bar stay the same, and what is not written
  // costs the display no comparison.
  if (!gfx::SpanHolds(left, y, right, colour)) gfx::FillSpan(left, y, right, colour);
}

// The window is left on the bank of the last pixel drawn, the top line's
// last pixel of the last bar, as drawing pixel by pixel leaves it.
void LeaveWindowAfterBars(uint16_t x0, uint16_t y0, int bars) {
  if (bars > 0)
    gfx::SelectBankOf(static_cast<uint16_t>(x0 + kBarPitch * (bars - 1) + kBarWidth),
                      static_cast<uint16_t>(y0 - 2 * kTopLevel));
}

uint8_t ModuleEntry(uint8_t track) { return track == 1 ? issue::kFirstModuleEntry : issue::kSecondModuleEntry; }

}  // namespace

std::string TrackText(uint8_t index) {
  if (index == 0 || index >= std::size(kTrackTitles)) return {};
  std::string text(kTrackTitles[index]);
  text.resize(kTrackTextLength, ' ');
  return text;
}

void StartTrack(uint8_t track) {
  const uint8_t entry = ModuleEntry(track);
  const std::string_view name = issue::kRequiredEntries[entry].name;
  std::string message;
  bool loaded = false;
  // The module goes from the data file to the player in memory. Only an
  // entry that cannot be read that way takes the way through a file:
  // extracting it then stops as it must (its DOS error, or what is left
  // of it); the file is deleted right after loading, also when the kit
  // refuses it, so that no extracted module is left behind.
  if (std::vector<uint8_t> bytes; issue::TryReadEntry(issue::kDataFileName, entry, bytes)) {
    loaded = TryLoadModule(name, bytes, kS3mPlayer, moduleHandle, message);
  } else {
    issue::ExtractEntry(issue::kDataFileName, entry);
    loaded = TryLoadModule(name, kS3mPlayer, moduleHandle, message);
    issue::DeleteFile(name);
  }
  if (!loaded) KitError(message);
  PlayModule(moduleHandle, 0);
  state::musicState = track;
}

void SwitchTrack(uint8_t track) {
  StopModule(moduleHandle);
  FreeModule(moduleHandle);
  moduleHandle = 0;
  StartTrack(track);
}

void DrawVuBackground(uint16_t x0, uint16_t y0) {
  for (int bar = 0; bar < kBackgroundBars; ++bar)
    for (int level = 0; level <= kTopLevel; ++level) DrawLevelLine(x0, y0, bar, level, kClearColour);
  LeaveWindowAfterBars(x0, y0, kBackgroundBars);
}

void DrawVuMeter(uint16_t x0, uint16_t y0) {
  const int bars = std::min<int>(currentPlayInfo.channelCount, kMaxPlayChannels);
  for (int bar = 0; bar < bars; ++bar) {
    const int volume = std::min<int>(currentPlayInfo.channels[bar].volume, kTopLevel);
    for (int level = 1; level <= volume; ++level) DrawLevelLine(x0, y0, bar, level, LevelColour(level));
    for (int level = volume + 1; level <= kTopLevel; ++level) DrawLevelLine(x0, y0, bar, level, kClearColour);
  }
  LeaveWindowAfterBars(x0, y0, bars);
}

}  // namespace sound
