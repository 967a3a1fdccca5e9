// The sound setup dialog: one mode-13h screen per question (card, port, IRQ,
// DMA channel, mixing rate), each answered by one key, then the
// configuration file that the sound start reads.
#pragma once

#include <cstdint>

namespace sound {

// Runs the dialog to its end: "INSTALLATION  COMPLETE" after the file is
// written, or ".Aborted." on Esc, which writes nothing. Returns with the
// display still in mode 13h and both layers released.
void SoundSetupDialog();

// The blinking "?" prompt at (x, y) until a key waits; gives the key's
// character (0 for the first half of an extended key) and leaves the cell
// blank.
uint8_t ReadChoice(uint16_t x, uint16_t y);

// Writes the dialog's seven words, outputMode set to 8-bit stereo, as
// "ZELTO#3.CFG", replacing a file of that name in any case. A file that
// cannot be created or written ends the program with the run-time error
// stop and its DOS error number.
void WriteSoundConfig();

// The screen melts away: copied into EffectLayer, blurred from row 1 over
// byteCount bytes and shown 15 times, one retrace apart; then cleared.
void MeltScreen(uint32_t byteCount);

}  // namespace sound
