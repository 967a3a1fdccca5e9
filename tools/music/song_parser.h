// Reader of the .song composition format. The format is line based; a word
// starting with "#" starts a comment. Top-level lines:
//
//   title "NAME"          song name (at most 27 characters)
//   speed N / tempo N     initial ticks per row and tempo
//   global N              global volume 0..64
//   master N              mixing volume 16..127
//   channels N            channels used, 1..16
//   pan P1 P2 ...         default pan per channel, 0 (left) .. 15 (right)
//
// Blocks, each closed by "end", every name defined before it is used:
//
//   instrument ID "sample name"
//     rate HZ | length SECONDS | volume 0..64 | pitch NOTE | bits 8|16
//     loop SECONDS (loop from there to the end) | gain G | drive D
//     fade SECONDS (release at the end of a one-shot sample)
//     lowpass HZ | highpass HZ
//     layer WAVE key=value ...   (WAVE: sine triangle saw square pulse fm,
//                                 or noise and dust (sparse clicks) for drums;
//                                 the keys are the fields of Layer in song.h)
//   end
//
//   track NAME [length=ROWS] [voices=N] [@INSTRUMENT]
//     ROWS NOTE... [@INSTRUMENT] [vVOLUME] [EFFECT]
//     steps STRING NOTE [@INSTRUMENT] [vVOLUME] [EFFECT]
//   end
//
//   pattern NAME
//     CHANNEL[-CHANNEL] TRACK [at=ROW] [times=N] [transpose=SEMITONES] [gain=G]
//                             [@INSTRUMENT]
//   end
//
//   order PATTERN...      (may repeat; appends)
//
// A pitched instrument is synthesised at its `pitch` and tuned so that every
// note plays at its own pitch; an unpitched one (drums) plays its sample as
// made at C-4.
//
// ROWS is a row ("12"), a range ("4-7"), a range with a step ("0-14/2") or a
// comma list of these; the line applies to each row. NOTE is C-4, C#4 ...
// B-7, '.' for none or '^^' for a note cut; a track line gives one NOTE per
// voice and may carry its own effect after a colon (D-4:SD1). Volume and
// effect go with the line's notes, or to every voice when the line has no
// note. EFFECT is a command letter and two upper-case hex digits (D04, H24,
// J37, SD2). In a steps STRING each character is a row: '.' rest, 'x' hit,
// 'X' accent (16 louder), '-' ghost (half volume); the string repeats over
// the track.
//
// A placement lays a track on the channel(s) from row `at` (default 0),
// repeating it `times` times or to the end of the pattern; the rows it covers
// replace what earlier lines of the pattern put there.
#pragma once

#include <string>
#include <string_view>

#include "song.h"

namespace music {

// Throws SongError naming `fileName` and the line of the first fault.
Song ParseSong(std::string_view text, const std::string& fileName);

// Reads and parses a file; a file that cannot be read is a SongError too.
Song LoadSong(const std::string& path);

// "C-4" -> 48, "C#4" -> 49; -1 when the text is no note.
int ParseNoteName(std::string_view text);

}  // namespace music
