#include "song_parser.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>

#include "s3m.h"

namespace music {
namespace {

struct Token {
  std::string text;
  bool quoted = false;
};

enum class Block { None, Instrument, Track, Pattern };

struct LayerKey {
  const char* name;
  double Layer::*member;
  double min;
  double max;
};

// Every numeric layer key with its range; unison is handled apart (integer).
constexpr LayerKey kLayerKeys[] = {
    {"ratio", &Layer::ratio, 0.01, 64},
    {"freq", &Layer::freq, 1, 20000},
    {"detune", &Layer::detune, -1200, 1200},
    {"spread", &Layer::spread, 0, 200},
    {"amp", &Layer::amp, 0, 4},
    {"delay", &Layer::delay, 0, 10},
    {"attack", &Layer::attack, 0, 10},
    {"hold", &Layer::hold, 0, 10},
    {"decay", &Layer::decay, 0, 30},
    {"sustain", &Layer::sustain, 0, 1},
    {"sweep", &Layer::sweep, 0.05, 32},
    {"sweeptime", &Layer::sweepTime, 0.0005, 5},
    {"cutoff", &Layer::cutoff, 20, 20000},
    {"cutoffend", &Layer::cutoffEnd, 20, 20000},
    {"cutofftime", &Layer::cutoffTime, 0, 30},
    {"width", &Layer::width, 0.01, 0.99},
    {"modratio", &Layer::modRatio, 0.01, 32},
    {"index", &Layer::index, 0, 32},
    {"indexend", &Layer::indexEnd, 0, 32},
    {"indextime", &Layer::indexTime, 0, 30},
    {"lowpass", &Layer::lowpass, 20, 20000},
    {"highpass", &Layer::highpass, 20, 20000},
    {"bandpass", &Layer::bandpass, 20, 20000},
    {"q", &Layer::q, 0.1, 30},
    {"density", &Layer::density, 1, 20000},
};

struct SongKey {
  const char* name;
  int Song::*member;
  int min;
  int max;
  const char* what;
};

constexpr SongKey kSongKeys[] = {
    {"speed", &Song::speed, 1, 255, "speed"},
    {"tempo", &Song::tempo, 33, 255, "tempo"},
    {"global", &Song::globalVolume, 0, 64, "global volume"},
    {"master", &Song::mixVolume, 16, 127, "master volume"},
};

const SongKey* FindSongKey(const std::string& name) {
  for (const SongKey& k : kSongKeys)
    if (name == k.name) return &k;
  return nullptr;
}

const std::map<std::string, Wave, std::less<>> kWaves = {
    {"sine", Wave::Sine},     {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
    {"square", Wave::Square}, {"pulse", Wave::Pulse},       {"fm", Wave::Fm},
    {"noise", Wave::Noise},   {"dust", Wave::Dust},
};

bool OpensBlock(const std::string& word) { return word == "instrument" || word == "track" || word == "pattern"; }

bool IsNoise(Wave w) { return w == Wave::Noise || w == Wave::Dust; }

class Parser {
 public:
  Parser(std::string_view text, const std::string& file) : text_(text) { song_.file = file; }

  Song Run() {
    std::istringstream in{std::string(text_)};
    std::string line;
    while (std::getline(in, line)) {
      ++line_;
      const std::vector<Token> tokens = Tokenize(line);
      if (!tokens.empty()) Dispatch(tokens);
    }
    if (block_ != Block::None) FailAt(blockLine_, "block opened here has no 'end'");
    Finish();
    return std::move(song_);
  }

 private:
  [[noreturn]] void Fail(const std::string& message) const { FailAt(line_, message); }
  [[noreturn]] void FailAt(int line, const std::string& message) const { throw SongError(song_.file, line, message); }

  std::vector<Token> Tokenize(const std::string& line) const {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (c == '#') break;
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '"') {
        const size_t close = line.find('"', i + 1);
        if (close == std::string::npos) Fail("unterminated quoted text");
        tokens.push_back({line.substr(i + 1, close - i - 1), true});
        i = close + 1;
      } else {
        size_t end = i;
        // '#' starts a comment only at the start of a word: C#4 is a note.
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        tokens.push_back({line.substr(i, end - i), false});
        i = end;
      }
    }
    return tokens;
  }

  void Dispatch(const std::vector<Token>& t) {
    if (t[0].text == "end" && !t[0].quoted) {
      if (t.size() != 1) Fail("'end' takes nothing after it");
      CloseBlock();
      return;
    }
    if (block_ != Block::None && OpensBlock(t[0].text))
      Fail("'" + t[0].text + "' inside a block: the block opened on line " + std::to_string(blockLine_) +
           " has no 'end'");
    switch (block_) {
      case Block::None: TopLevel(t); break;
      case Block::Instrument: InstrumentLine(t); break;
      case Block::Track: TrackLine(t); break;
      case Block::Pattern: PlacementLine(t); break;
    }
  }

  // ---- numbers -------------------------------------------------------

  int Integer(const std::string& text, int min, int max, const std::string& what) const {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
      Fail(what + " must be a whole number, not '" + text + "'");
    if (value < min || value > max)
      Fail(what + " must be " + std::to_string(min) + ".." + std::to_string(max) + ", not " + text);
    return value;
  }

  double Real(const std::string& text, double min, double max, const std::string& what) const {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) Fail(what + " must be a number, not '" + text + "'");
    if (value < min || value > max) {
      std::ostringstream range;
      range << what << " must be " << min << ".." << max << ", not " << text;
      Fail(range.str());
    }
    return value;
  }

  void ExpectCount(const std::vector<Token>& t, size_t count) const {
    if (t.size() != count)
      Fail("'" + t[0].text + "' takes " + std::to_string(count - 1) + " value" + (count == 2 ? "" : "s"));
  }

  // ---- top level -----------------------------------------------------

  void TopLevel(const std::vector<Token>& t) {
    const std::string& key = t[0].text;
    if (key == "title") {
      ExpectCount(t, 2);
      if (!t[1].quoted) Fail("the title goes in double quotes");
      if (t[1].text.empty() || t[1].text.size() > 27) Fail("the title must be 1..27 characters");
      song_.title = t[1].text;
    } else if (const SongKey* setting = FindSongKey(key)) {
      ExpectCount(t, 2);
      song_.*setting->member = Integer(t[1].text, setting->min, setting->max, setting->what);
    } else if (key == "channels") {
      ExpectCount(t, 2);
      if (!song_.patterns.empty()) Fail("'channels' must come before the patterns");
      song_.channels = Integer(t[1].text, 1, 16, "channel count");
    } else if (key == "pan") {
      PanLine(t);
    } else if (key == "instrument") {
      OpenInstrument(t);
    } else if (key == "track") {
      OpenTrack(t);
    } else if (key == "pattern") {
      OpenPattern(t);
    } else if (key == "order") {
      OrderLine(t);
    } else {
      Fail("unknown statement '" + key + "'");
    }
  }

  void PanLine(const std::vector<Token>& t) {
    if (song_.channels == 0) Fail("'pan' needs 'channels' first");
    if (static_cast<int>(t.size()) - 1 != song_.channels)
      Fail("'pan' needs one position per channel (" + std::to_string(song_.channels) + ")");
    for (int c = 0; c < song_.channels; ++c) song_.pan[c] = Integer(t[c + 1].text, 0, 15, "pan position");
    panGiven_ = true;
  }

  void OrderLine(const std::vector<Token>& t) {
    if (t.size() < 2) Fail("'order' needs at least one pattern name");
    for (size_t i = 1; i < t.size(); ++i) {
      const auto found = patternIndex_.find(t[i].text);
      if (found == patternIndex_.end()) Fail("unknown pattern '" + t[i].text + "'");
      song_.order.push_back(found->second);
    }
    if (song_.order.size() > 254) Fail("the order list is longer than 254 entries");
  }

  void OpenBlock(Block block, const std::string& what, const std::string& name,
                 std::map<std::string, int, std::less<>>& names, int index) {
    if (name.empty()) Fail(what + " needs a name");
    if (!names.emplace(name, index).second) Fail(what + " '" + name + "' is defined twice");
    block_ = block;
    blockLine_ = line_;
  }

  void CloseBlock() {
    switch (block_) {
      case Block::None: Fail("'end' without an open block");
      case Block::Instrument: CheckInstrument(song_.instruments.back()); break;
      case Block::Track: break;
      case Block::Pattern:
        if (song_.patterns.back().placements.empty()) Fail("pattern places no track");
        break;
    }
    block_ = Block::None;
  }

  void Finish() const {
    if (song_.title.empty()) FailAt(std::max(line_, 1), "the song has no title");
    if (song_.channels == 0) FailAt(std::max(line_, 1), "the song has no 'channels'");
    if (!panGiven_) FailAt(std::max(line_, 1), "the song has no 'pan' line");
    if (song_.order.empty()) FailAt(std::max(line_, 1), "the song has no order list");
  }

  // ---- instruments ---------------------------------------------------

  void OpenInstrument(const std::vector<Token>& t) {
    if (t.size() != 3 || !t[2].quoted) Fail("expected: instrument ID \"sample name\"");
    if (t[2].text.size() > 27) Fail("sample name longer than 27 characters");
    if (song_.instruments.size() == 99) Fail("more than 99 instruments");
    OpenBlock(Block::Instrument, "instrument", t[1].text, instrumentIndex_, static_cast<int>(song_.instruments.size()));
    Instrument ins;
    ins.line = line_;
    ins.id = t[1].text;
    ins.name = t[2].text;
    song_.instruments.push_back(ins);
  }

  void InstrumentLine(const std::vector<Token>& t) {
    Instrument& ins = song_.instruments.back();
    const std::string& key = t[0].text;
    if (key == "layer") {
      ins.layers.push_back(ParseLayer(t));
      return;
    }
    ExpectCount(t, 2);
    const std::string& v = t[1].text;
    if (key == "rate")
      ins.rate = Integer(v, 4000, 48000, "rate");
    else if (key == "length")
      ins.length = Real(v, 0.001, 30, "length");
    else if (key == "volume")
      ins.volume = Integer(v, 0, 64, "volume");
    else if (key == "bits") {
      ins.bits = Integer(v, 8, 16, "bits");
      if (ins.bits != 8 && ins.bits != 16) Fail("bits must be 8 or 16");
    } else if (key == "loop")
      ins.loopStart = Real(v, 0, 30, "loop start");
    else if (key == "gain")
      ins.gain = Real(v, 0.01, 1, "gain");
    else if (key == "drive")
      ins.drive = Real(v, 0, 20, "drive");
    else if (key == "fade")
      ins.fade = Real(v, 0, 30, "fade");
    else if (key == "lowpass")
      ins.lowpass = Real(v, 20, 20000, "lowpass");
    else if (key == "highpass")
      ins.highpass = Real(v, 20, 20000, "highpass");
    else if (key == "pitch") {
      ins.pitch = ParseNoteName(v);
      if (ins.pitch < 0) Fail("pitch must be a note like C-4, not '" + v + "'");
    } else
      Fail("unknown instrument setting '" + key + "'");
  }

  Layer ParseLayer(const std::vector<Token>& t) const {
    if (t.size() < 2) Fail("'layer' needs a wave");
    const auto wave = kWaves.find(t[1].text);
    if (wave == kWaves.end()) Fail("unknown wave '" + t[1].text + "'");
    Layer layer;
    layer.line = line_;
    layer.wave = wave->second;
    for (size_t i = 2; i < t.size(); ++i) SetLayerKey(layer, t[i].text);
    return layer;
  }

  void SetLayerKey(Layer& layer, const std::string& pair) const {
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) Fail("expected key=value, not '" + pair + "'");
    const std::string key = pair.substr(0, eq);
    const std::string value = pair.substr(eq + 1);
    if (key == "unison") {
      layer.unison = Integer(value, 1, 8, "unison");
      return;
    }
    for (const LayerKey& k : kLayerKeys) {
      if (key == k.name) {
        layer.*k.member = Real(value, k.min, k.max, key);
        return;
      }
    }
    Fail("unknown layer key '" + key + "'");
  }

  void CheckInstrument(const Instrument& ins) const {
    if (ins.layers.empty()) Fail("instrument '" + ins.id + "' has no layer");
    const double bytes = ins.length * ins.rate * (ins.bits / 8);
    if (bytes > 64000) Fail("instrument '" + ins.id + "' makes a sample longer than 64000 bytes");
    if (ins.loopStart >= ins.length) Fail("the loop of '" + ins.id + "' starts after its end");
    if (ins.fade > ins.length) Fail("the fade of '" + ins.id + "' is longer than the sample");
    for (const Layer& layer : ins.layers) {
      if (ins.pitch < 0 && !IsNoise(layer.wave) && layer.freq == 0)
        FailAt(layer.line, "a layer of an unpitched instrument needs freq=");
      if (ins.loopStart >= 0 && layer.sweep != 1.0) FailAt(layer.line, "a pitch sweep cannot loop");
      // The loop holds the envelope where it stands at the loop start.
      if (ins.loopStart >= 0 && layer.delay + layer.attack > ins.loopStart)
        FailAt(layer.line, "the attack must end before the loop starts");
    }
  }

  // ---- tracks --------------------------------------------------------

  int InstrumentRef(const std::string& token) const {
    const auto found = instrumentIndex_.find(token.substr(1));
    if (found == instrumentIndex_.end()) Fail("unknown instrument '" + token.substr(1) + "'");
    return found->second;
  }

  void OpenTrack(const std::vector<Token>& t) {
    if (t.size() < 2) Fail("'track' needs a name");
    OpenBlock(Block::Track, "track", t[1].text, trackIndex_, static_cast<int>(song_.tracks.size()));
    Track track;
    track.line = line_;
    track.name = t[1].text;
    trackInstrument_ = -1;
    for (size_t i = 2; i < t.size(); ++i) {
      const std::string& opt = t[i].text;
      if (opt.starts_with("length="))
        track.length = Integer(opt.substr(7), 1, 64, "track length");
      else if (opt.starts_with("voices="))
        track.voices = Integer(opt.substr(7), 1, 16, "voices");
      else if (opt.starts_with("@"))
        trackInstrument_ = InstrumentRef(opt);
      else
        Fail("unknown track option '" + opt + "'");
    }
    track.rows.assign(track.length, std::vector<Cell>(track.voices));
    rowSet_.assign(track.length, false);
    song_.tracks.push_back(track);
  }

  // Reads "@instrument", "vNN" and one effect from tokens[from..].
  void CellAttributes(const std::vector<Token>& t, size_t from, Cell& attrs) const {
    for (size_t i = from; i < t.size(); ++i) {
      const std::string& s = t[i].text;
      if (s.starts_with("@")) {
        attrs.instrument = InstrumentRef(s);
      } else if (s.size() >= 2 && s[0] == 'v') {
        attrs.volume = Integer(s.substr(1), 0, 64, "volume");
      } else if (IsEffect(s)) {
        if (attrs.effect != 0) Fail("only one effect fits in a cell");
        attrs.effect = s[0];
        attrs.param = std::stoi(s.substr(1), nullptr, 16);
      } else {
        Fail("expected @instrument, vNN or an effect like D04, not '" + s + "'");
      }
    }
  }

  static bool IsEffect(const std::string& s) {
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    return s.size() == 3 && s[0] >= 'A' && s[0] <= 'Z' && hex(s[1]) && hex(s[2]);
  }

  // A note, optionally with its own effect after a colon ("D-4:SD1").
  Cell NoteToken(const std::string& token) const {
    const size_t colon = token.find(':');
    if (colon == std::string::npos) return BareNote(token);
    const std::string effect = token.substr(colon + 1);
    if (!IsEffect(effect)) Fail("expected an effect like SD1 after ':', not '" + effect + "'");
    Cell cell = BareNote(token.substr(0, colon));
    cell.effect = effect[0];
    cell.param = std::stoi(effect.substr(1), nullptr, 16);
    return cell;
  }

  Cell BareNote(const std::string& s) const {
    Cell cell;
    if (s == ".") return cell;
    if (s == "^^") {
      cell.kind = NoteKind::Cut;
      return cell;
    }
    cell.note = ParseNoteName(s);
    if (cell.note < 0) Fail("expected a note like C-4, '.' or '^^', not '" + s + "'");
    cell.kind = NoteKind::Note;
    return cell;
  }

  // Combines a note with the line's attributes; a note needs an instrument.
  Cell MakeCell(Cell note, const Cell& attrs) const {
    if (note.kind == NoteKind::Note) {
      note.instrument = attrs.instrument >= 0 ? attrs.instrument : trackInstrument_;
      if (note.instrument < 0) Fail("note without an instrument");
    }
    note.volume = attrs.volume;
    if (note.effect == 0) {
      note.effect = attrs.effect;
      note.param = attrs.param;
    }
    return note;
  }

  void TrackLine(const std::vector<Token>& t) {
    if (t[0].text == "steps") {
      StepsLine(t);
      return;
    }
    Track& track = song_.tracks.back();
    const std::vector<int> rows = RowList(t[0].text, track.length);
    const size_t voices = static_cast<size_t>(track.voices);
    if (t.size() < 1 + voices)
      Fail("expected " + std::to_string(voices) + " note" + (voices == 1 ? "" : "s") + " after the row");
    Cell attrs;
    CellAttributes(t, 1 + voices, attrs);
    std::vector<Cell> notes;
    for (size_t v = 0; v < voices; ++v) notes.push_back(NoteToken(t[1 + v].text));
    // Volume and effect go with the line's notes; a line without notes
    // gives them to every voice (a slide over a held chord).
    const bool anyNote =
        std::any_of(notes.begin(), notes.end(), [](const Cell& c) { return c.kind != NoteKind::None; });
    for (int row : rows)
      for (size_t v = 0; v < voices; ++v)
        if (!anyNote || notes[v].kind != NoteKind::None) track.rows[row][v] = MakeCell(notes[v], attrs);
  }

  // "12", "4-7", "0-14/2" and comma lists of these; every row once per track.
  std::vector<int> RowList(const std::string& text, int length) {
    std::vector<int> rows;
    size_t begin = 0;
    while (begin <= text.size()) {
      const size_t comma = std::min(text.find(',', begin), text.size());
      const std::string item = text.substr(begin, comma - begin);
      const size_t slash = item.find('/');
      const std::string range = item.substr(0, slash);
      const int step = slash == std::string::npos ? 1 : Integer(item.substr(slash + 1), 1, 64, "row step");
      const size_t dash = range.find('-');
      const int first = Integer(range.substr(0, dash), 0, length - 1, "row");
      const int last =
          dash == std::string::npos ? first : Integer(range.substr(dash + 1), first, length - 1, "last row");
      for (int row = first; row <= last; row += step) {
        if (rowSet_[row]) Fail("row " + std::to_string(row) + " is given twice");
        rowSet_[row] = true;
        rows.push_back(row);
      }
      begin = comma + 1;
    }
    return rows;
  }

  void StepsLine(const std::vector<Token>& t) {
    Track& track = song_.tracks.back();
    if (track.voices != 1) Fail("'steps' works in single-voice tracks only");
    if (t.size() < 3) Fail("expected: steps STRING NOTE [@instrument] [vNN] [effect]");
    const std::string& steps = t[1].text;
    if (steps.size() > static_cast<size_t>(track.length)) Fail("steps string is longer than the track");
    Cell attrs;
    CellAttributes(t, 3, attrs);
    Cell hit = MakeCell(NoteToken(t[2].text), attrs);
    if (hit.kind != NoteKind::Note) Fail("'steps' needs a note");
    const int base = hit.volume >= 0 ? hit.volume : song_.instruments[hit.instrument].volume;
    for (int row = 0; row < track.length; ++row) {
      const char c = steps[row % steps.size()];
      if (c == '.') continue;
      Cell cell = hit;
      if (c == 'x')
        cell.volume = hit.volume;
      else if (c == 'X')
        cell.volume = std::min(64, base + 16);
      else if (c == '-')
        cell.volume = base / 2;
      else
        Fail(std::string("unknown step character '") + c + "' (use . x X -)");
      track.rows[row][0] = cell;
    }
  }

  // ---- patterns ------------------------------------------------------

  void OpenPattern(const std::vector<Token>& t) {
    if (t.size() != 2) Fail("expected: pattern NAME");
    if (song_.channels == 0) Fail("'channels' must come before the patterns");
    if (song_.patterns.size() == 100) Fail("more than 100 patterns");
    OpenBlock(Block::Pattern, "pattern", t[1].text, patternIndex_, static_cast<int>(song_.patterns.size()));
    Pattern pattern;
    pattern.line = line_;
    pattern.name = t[1].text;
    song_.patterns.push_back(pattern);
  }

  void PlacementLine(const std::vector<Token>& t) {
    if (t.size() < 2) Fail("expected: CHANNEL[-CHANNEL] TRACK [options]");
    Placement p;
    p.line = line_;
    const auto [first, last] = ChannelRange(t[0].text);
    const auto found = trackIndex_.find(t[1].text);
    if (found == trackIndex_.end()) Fail("unknown track '" + t[1].text + "'");
    p.track = found->second;
    p.channel = first - 1;
    const int voices = song_.tracks[p.track].voices;
    if (last - first + 1 != voices)
      Fail("track '" + t[1].text + "' has " + std::to_string(voices) + " voice" + (voices == 1 ? "" : "s") + " but " +
           std::to_string(last - first + 1) + " channel" + (last == first ? " is" : "s are") + " given");
    for (size_t i = 2; i < t.size(); ++i) PlacementOption(p, t[i].text);
    song_.patterns.back().placements.push_back(p);
  }

  std::pair<int, int> ChannelRange(const std::string& text) const {
    const size_t dash = text.find('-');
    const int first = Integer(text.substr(0, dash), 1, kMaxChannels, "channel");
    const int last =
        dash == std::string::npos ? first : Integer(text.substr(dash + 1), first, kMaxChannels, "last channel");
    if (last > song_.channels)
      Fail("channel " + std::to_string(last) + " is beyond the song's " + std::to_string(song_.channels) + " channels");
    return {first, last};
  }

  void PlacementOption(Placement& p, const std::string& opt) const {
    if (opt.starts_with("at="))
      p.at = Integer(opt.substr(3), 0, 63, "at");
    else if (opt.starts_with("times="))
      p.times = Integer(opt.substr(6), 1, 64, "times");
    else if (opt.starts_with("transpose="))
      p.transpose = Integer(opt.substr(10), -48, 48, "transpose");
    else if (opt.starts_with("gain="))
      p.gain = Real(opt.substr(5), 0, 4, "gain");
    else if (opt.starts_with("@"))
      p.instrument = InstrumentRef(opt);
    else
      Fail("unknown placement option '" + opt + "'");
  }

  std::string_view text_;
  Song song_;
  int line_ = 0;
  Block block_ = Block::None;
  int blockLine_ = 0;
  bool panGiven_ = false;
  int trackInstrument_ = -1;
  std::vector<bool> rowSet_;
  std::map<std::string, int, std::less<>> instrumentIndex_;
  std::map<std::string, int, std::less<>> trackIndex_;
  std::map<std::string, int, std::less<>> patternIndex_;
};

}  // namespace

int ParseNoteName(std::string_view text) {
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (text.size() != 3 || text[0] < 'A' || text[0] > 'G' || text[2] < '0' || text[2] > '7') return -1;
  int semitone = kSemitone[text[0] - 'A'];
  if (text[1] == '#') {
    if (semitone == 4 || semitone == 11) return -1;  // no E# or B#
    ++semitone;
  } else if (text[1] != '-') {
    return -1;
  }
  return (text[2] - '0') * 12 + semitone;
}

Song ParseSong(std::string_view text, const std::string& fileName) { return Parser(text, fileName).Run(); }

Song LoadSong(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SongError(path, 0, "cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseSong(text.str(), path);
}

}  // namespace music
