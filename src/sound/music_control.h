// Music control: the two tracks in the data file, the module that plays, the
// track table the music menu shows, and the VU meter's drawing.
#pragma once

#include <cstdint>
#include <string>

#include "sound/module_player.h"

namespace sound {

// The loaded, playing module and the player whose play information feeds
// the VU meter (null until the first track plays).
extern ModuleHandle moduleHandle;
extern const ModulePlayer* activePlayer;

// The play information the meter draws, as the last GetPlayInfo gave it.
extern PlayInfo currentPlayInfo;

// Row i of the track table (0..3, indexed by musicState): 41 characters
// but for the empty entry 0.
std::string TrackText(uint8_t index);

// Loads track 1 or 2 from the data file and plays it; musicState := track.
// No file is made on the way, so a file of the module's name in the current
// directory is left alone. A data file the entry cannot be read from stops
// as extracting the entry does; a module the kit cannot load ends in the
// kit's error stop.
void StartTrack(uint8_t track);
// Stops and frees the playing module, then starts the track.
void SwitchTrack(uint8_t track);

// The meter at origin (x0, y0): bar c covers columns x0 + 11c + 1 ..
// x0 + 11c + 10, level line j (0..64) is row y0 - 2j.
// DrawVuBackground clears level lines 0..64 of 14 bars; DrawVuMeter lights
// lines 1..v of each channel's bar from currentPlayInfo and clears the rest.
void DrawVuBackground(uint16_t x0, uint16_t y0);
void DrawVuMeter(uint16_t x0, uint16_t y0);

}  // namespace sound
