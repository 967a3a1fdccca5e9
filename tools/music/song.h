// The composition as written in a .song file: synthesis recipes for the
// instruments, single- or multi-voice tracks of rows, patterns that place
// tracks on channels, and the order list. song_parser.h reads it; compose.h
// turns it into a module.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace music {

// A fault in a composition, located by file and line. what() reads
// "file:line: message", the way compilers report.
class SongError : public std::runtime_error {
 public:
  SongError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

enum class Wave { Sine, Triangle, Saw, Square, Pulse, Fm, Noise, Dust };

// One oscillator (or noise source) with its own envelope. Times in seconds,
// frequencies in hertz, detune and spread in cents.
struct Layer {
  int line = 0;
  Wave wave = Wave::Sine;
  double ratio = 1.0;  // frequency as a multiple of the instrument's pitch
  double freq = 0.0;   // absolute frequency; overrides ratio when set
  double detune = 0.0;
  int unison = 1;  // detuned copies spread evenly over `spread`
  double spread = 0.0;
  double amp = 1.0;
  double delay = 0.0;  // the layer starts this late
  // Envelope: linear attack, hold at full level, then an exponential fall
  // with time constant `decay` towards `sustain` (no fall when decay is 0).
  double attack = 0.002;
  double hold = 0.0;
  double decay = 0.0;
  double sustain = 0.0;
  // Pitch sweep: starts at `sweep` times the frequency and glides back
  // with time constant `sweepTime`.
  double sweep = 1.0;
  double sweepTime = 0.05;
  // Harmonic lowpass for the additive waves: the cutoff falls from
  // `cutoff` towards `cutoffEnd` with time constant `cutoffTime`.
  double cutoff = 0.0;  // 0 = no lowpass
  double cutoffEnd = 0.0;
  double cutoffTime = 0.0;
  double width = 0.5;  // pulse width
  // FM: a sine modulator at `modRatio` times the carrier with an index
  // falling from `index` towards `indexEnd` with time constant `indexTime`.
  double modRatio = 1.0;
  double index = 0.0;
  double indexEnd = 0.0;
  double indexTime = 0.0;
  double density = 200.0;  // clicks per second of a dust layer
  // Noise filters (biquads); 0 = off.
  double lowpass = 0.0;
  double highpass = 0.0;
  double bandpass = 0.0;
  double q = 0.707;
};

struct Instrument {
  int line = 0;
  std::string id;    // what tracks call it by
  std::string name;  // the sample name stored in the module
  int rate = 22050;  // synthesis sample rate
  double length = 1.0;
  int volume = 64;  // default note volume
  int pitch = -1;   // note (semitones from C-0) the sample is synthesised at; -1 = unpitched
  int bits = 8;
  double loopStart = -1.0;  // seconds; the loop runs to the end; -1 = no loop
  double gain = 0.9;        // peak level after normalising
  double drive = 0.0;       // tanh saturation; 0 = clean
  double fade = 0.004;      // seconds faded out at the end of a one-shot sample
  double lowpass = 0.0;     // post filters over the mixed layers; 0 = off
  double highpass = 0.0;
  std::vector<Layer> layers;
};

enum class NoteKind { None, Note, Cut };

// One voice of a track at one row. note counts semitones from C-0.
struct Cell {
  NoteKind kind = NoteKind::None;
  int note = 0;
  int instrument = -1;  // index into Song::instruments; -1 = none
  int volume = -1;      // 0..64; -1 = none
  char effect = 0;      // 'A'..'Z'; 0 = none
  int param = 0;
};

struct Track {
  int line = 0;
  std::string name;
  int length = 64;
  int voices = 1;
  std::vector<std::vector<Cell>> rows;  // [row][voice]
};

// A track laid onto consecutive channels of a pattern from row `at`,
// `times` times (0 = until the pattern ends). Rows it covers replace what
// earlier placements put there. A placement can also transpose the track,
// scale its volumes or hand its notes to another instrument.
struct Placement {
  int line = 0;
  int channel = 0;  // first channel, 0-based
  int track = 0;
  int at = 0;
  int times = 0;
  int transpose = 0;
  double gain = 1.0;    // scales note volumes
  int instrument = -1;  // plays every note with this instrument; -1 = the track's own
};

struct Pattern {
  int line = 0;
  std::string name;
  std::vector<Placement> placements;
};

struct Song {
  std::string file;
  std::string title;
  int speed = 6;
  int tempo = 125;
  int globalVolume = 64;
  int mixVolume = 48;
  int channels = 0;
  std::array<int, 16> pan{};
  std::vector<Instrument> instruments;
  std::vector<Track> tracks;
  std::vector<Pattern> patterns;
  std::vector<int> order;  // indices into patterns
};

}  // namespace music
