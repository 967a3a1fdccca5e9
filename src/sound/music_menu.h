// The music menu, reached through the bottom bar's music button, and the VU
// meter that the hover loops keep moving while it is open.
#pragma once

namespace sound {

// Shows the playing track, lets the reader switch between the two tracks,
// and shows one VU bar per module channel.
void MusicMenu();

// Redraws the VU meter at (410, 280) from the player's channels; the row and
// button hovers call it each pass while vuMeterLive is set.
void RefreshVuMeter();

}  // namespace sound
