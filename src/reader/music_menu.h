// The music menu, reached through the bottom bar's music button: the
// playing track, the two rows that switch tracks, and the VU meter.
#pragma once

namespace reader {

// Shows the playing track, lets the reader switch between the two tracks,
// and shows one VU bar per module channel. While music plays the meter
// moves every pass, also while a row or button widget holds the loop (it
// installs state::hoverPassHook for that).
void MusicMenu();

}  // namespace reader
