#include "compose.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "song_parser.h"
#include "synth.h"

namespace music {
namespace {

constexpr int kHighestNote = 8 * 12 - 1;  // B-7

S3mSample SampleOf(const Instrument& ins, const std::string& file) {
  RenderedSample r = RenderInstrument(ins, file);
  S3mSample s;
  s.name = ins.name;
  std::string dos = ins.id.substr(0, 8);
  for (char& c : dos) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  s.dosName = dos + ".SMP";
  s.volume = static_cast<uint8_t>(ins.volume);
  s.c2spd = r.c2spd;
  s.sixteenBit = r.sixteenBit;
  s.pcm = std::move(r.pcm);
  s.loop = r.loop;
  s.loopStart = r.loopStart;
  s.loopEnd = r.loopEnd;
  return s;
}

int ScaledVolume(const Song& song, const Cell& cell, int instrument, double gain) {
  if (gain == 1.0 || (cell.volume < 0 && cell.kind != NoteKind::Note)) return cell.volume;
  const int base = cell.volume >= 0 ? cell.volume : song.instruments[instrument].volume;
  return std::clamp(static_cast<int>(std::lround(base * gain)), 0, 64);
}

S3mCell ModuleCell(const Song& song, const Cell& cell, const Placement& p) {
  S3mCell out;
  const int instrument = p.instrument >= 0 ? p.instrument : cell.instrument;
  if (cell.kind == NoteKind::Note) {
    const int note = cell.note + p.transpose;
    if (note < 0 || note > kHighestNote) throw SongError(song.file, p.line, "transposing puts a note outside C-0..B-7");
    out.note = static_cast<uint8_t>((note / 12) << 4 | note % 12);
    out.instrument = static_cast<uint8_t>(instrument + 1);
  } else if (cell.kind == NoteKind::Cut) {
    out.note = kNoteCut;
  }
  out.volume = ScaledVolume(song, cell, instrument, p.gain);
  if (cell.effect != 0) {
    out.command = EffectCommand(cell.effect);
    out.info = static_cast<uint8_t>(cell.param);
  }
  return out;
}

void Place(const Song& song, const Placement& p, S3mPattern& pattern) {
  const Track& track = song.tracks[p.track];
  int row = p.at;
  for (int pass = 0; row < kRowsPerPattern && (p.times == 0 || pass < p.times); ++pass) {
    for (int r = 0; r < track.length && row + r < kRowsPerPattern; ++r)
      for (int v = 0; v < track.voices; ++v)
        pattern.rows[row + r][p.channel + v] = ModuleCell(song, track.rows[r][v], p);
    row += track.length;
  }
}

}  // namespace

S3mModule ComposeModule(const Song& song) {
  S3mModule m;
  m.title = song.title;
  m.globalVolume = static_cast<uint8_t>(song.globalVolume);
  m.initialSpeed = static_cast<uint8_t>(song.speed);
  m.initialTempo = static_cast<uint8_t>(song.tempo);
  m.mixVolume = static_cast<uint8_t>(song.mixVolume);
  m.channels = song.channels;
  for (int c = 0; c < song.channels; ++c) m.pan[c] = static_cast<uint8_t>(song.pan[c]);
  for (const Instrument& ins : song.instruments) m.samples.push_back(SampleOf(ins, song.file));
  for (const Pattern& p : song.patterns) {
    S3mPattern pattern;
    for (const Placement& placement : p.placements) Place(song, placement, pattern);
    m.patterns.push_back(pattern);
  }
  for (int index : song.order) m.orders.push_back(static_cast<uint8_t>(index));
  return m;
}

std::vector<uint8_t> BuildModuleFile(const std::string& songPath) {
  const Song song = LoadSong(songPath);
  return WriteS3m(ComposeModule(song));
}

}  // namespace music
