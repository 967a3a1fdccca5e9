// Scripted input: a file of commands, one a line, played against the
// retrace clock. `wait N` lets N retraces pass; `reach PLACE` waits until
// the screens show that place; every other command takes effect at the
// retrace where the script has got to. The ways to places (platform/
// places.h) are scripts too, played before the script's own commands.
#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include <sstream>
#include <string>
#include <vector>

#include "platform/harness/script.h"

#include "platform/harness/capture.h"
#include "platform/harness/input_event.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc_keys.h"
#include "platform/places.h"

namespace platform {

namespace {

enum class Op { Wait, Move, Press, Release, Click, KeyDown, KeyUp, Key, Type, Shot, Dump, Close, Reach, GoTo };

struct Command {
  Op op;
  int a = 0, b = 0;  // wait count, coordinates, button, scan code
  uint8_t character = 0;
  std::string text;  // typed text (code page 866), file name, place
};

// A screen that takes longer than this to show the place it is asked to
// reach (a minute of retraces; opening a text-mode screen takes about 200)
// is not going there.
constexpr uint64_t kReachLimit = 3600;

// A named key, or a letter in either case (its character keeps the case).
bool LookUpKey(const std::string& name, uint8_t& scanCode, uint8_t& character) {
  std::string lookup = name;
  if (lookup.size() == 1) lookup[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lookup[0])));
  const PcKey* key = FindPcKeyByName(lookup);
  if (!key) return false;
  scanCode = key->makeCode;
  character = key->extended ? 0 : (name.size() == 1 ? static_cast<uint8_t>(name[0]) : key->character);
  return true;
}

}  // namespace

std::string ScriptKeyName(uint8_t scanCode, uint8_t character) {
  const PcKey* key = FindPcKeyByMakeCode(scanCode);
  if (!key || key->name[0] == '\0') return {};
  // Letters and digits are named by the character they typed.
  if (key->name[1] == '\0')
    return std::isalnum(character) ? std::string(1, static_cast<char>(character)) : std::string{};
  return key->name;
}

namespace {

struct ScriptState {
  std::vector<Command> commands;
  size_t next = 0;
  // The commands go on at the start of this retrace (of the frame count:
  // retraces a held program slept through count too).
  uint64_t dueRetrace = 0;
  // The retrace at which the `reach` being waited for began.
  uint64_t reachingSince = kNoRetrace;
  bool loaded = false;
};

// The script's own commands, and the way to a place that plays before them.
ScriptState script;
ScriptState way;
struct WayAsked {
  std::string place;
  PlaceWay way;
};
WayAsked wayAsked;
WayEnd lastWayEnd;
PlaceRouter placeRouter = nullptr;
// With a place to start at, the script's commands begin once it is there.
bool scriptHeldForStartPlace = false;
bool closeRequestedAtEnd = false;

bool ParseButton(const std::string& word, int& button) {
  if (word == "left")
    button = 0;
  else if (word == "right")
    button = 1;
  else
    return false;
  return true;
}

bool ParseLine(const std::string& line, std::vector<Command>& out, std::string& error) {
  std::istringstream in(line);
  std::string verb;
  if (!(in >> verb)) return true;
  Command command{};
  if (verb == "wait") {
    command.op = Op::Wait;
    if (!(in >> command.a) || command.a < 0) return error = "wait needs a frame count", false;
  } else if (verb == "move") {
    command.op = Op::Move;
    if (!(in >> command.a >> command.b)) return error = "move needs X and Y", false;
  } else if (verb == "press" || verb == "release" || verb == "click") {
    command.op = verb == "press" ? Op::Press : verb == "release" ? Op::Release : Op::Click;
    std::string word;
    if (!(in >> word) || !ParseButton(word, command.a)) return error = verb + " needs left or right", false;
  } else if (verb == "keydown" || verb == "keyup" || verb == "key") {
    command.op = verb == "keydown" ? Op::KeyDown : verb == "keyup" ? Op::KeyUp : Op::Key;
    std::string name;
    uint8_t scan = 0, character = 0;
    if (!(in >> name) || !LookUpKey(name, scan, character)) return error = "unknown key '" + name + "'", false;
    command.b = scan;
    command.character = character;
  } else if (verb == "type") {
    command.op = Op::Type;
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    command.text = Utf8ToCp866(rest);
  } else if (verb == "shot" || verb == "dump") {
    command.op = verb == "shot" ? Op::Shot : Op::Dump;
    if (!(in >> command.text)) return error = verb + " needs a file name", false;
  } else if (verb == "close") {
    command.op = Op::Close;
  } else if (verb == "reach" || verb == "goto") {
    // A bare `reach` or `goto` is the main menu, whose place is empty.
    command.op = verb == "reach" ? Op::Reach : Op::GoTo;
    in >> command.text;
  } else {
    return error = "unknown command '" + verb + "'", false;
  }
  std::string extra;
  if (in >> extra) return error = "unexpected '" + extra + "'", false;
  out.push_back(command);
  // A click and a key stroke hold for one frame, then let go.
  if (command.op == Op::Click || command.op == Op::Key) {
    Command hold{};
    hold.a = 1;
    out.push_back(hold);
    Command up = command;
    up.op = command.op == Op::Click ? Op::Release : Op::KeyUp;
    out.push_back(up);
  }
  return true;
}

// Input goes into the machine at once, or through a real-time host's
// input rule.
void Input(const InputEvent& event) {
  if (scriptInputRoute)
    scriptInputRoute(event);
  else
    ApplyInput(event);
}

void Execute(ScriptState& s, const Command& command) {
  switch (command.op) {
    case Op::Wait: s.dueRetrace = machine.frameCounter + uint64_t(command.a); break;
    case Op::Move: Input(MoveEvent(command.a, command.b)); break;
    case Op::Press:
    case Op::Click: Input(ButtonEvent(command.a, true)); break;
    case Op::Release: Input(ButtonEvent(command.a, false)); break;
    case Op::KeyDown:
    case Op::Key: Input(KeyDownEvent(static_cast<uint8_t>(command.b), command.character, true)); break;
    case Op::KeyUp: Input(KeyUpEvent(static_cast<uint8_t>(command.b))); break;
    case Op::Type: Input(TextEvent(command.text)); break;
    case Op::Shot: {
      Frame frame;
      ComposeFrame(frame);
      if (!WritePng(command.text, frame)) {
        std::fprintf(stderr, "zelto: cannot write shot %s\n", command.text.c_str());
        NoteOutputLost();
      }
      break;
    }
    case Op::Dump:
      if (!WriteDump(command.text)) {
        std::fprintf(stderr, "zelto: cannot write dump %s\n", command.text.c_str());
        NoteOutputLost();
      }
      break;
    case Op::Close: Input(InputEvent{}); break;
    case Op::GoTo:
      if (!GoToPlace(command.text)) std::fprintf(stderr, "zelto: no way to %s now\n", command.text.c_str());
      break;
    case Op::Reach: break;  // Play waits for the place
  }
}

bool Reached(const std::string& place) {
  const std::optional<std::string> shown = ShownPlace();
  return shown && *shown == place;
}

std::string PlaceWords(const std::string& place) { return place.empty() ? "the main menu" : place; }

// A `reach` whose place is not shown yet is tried again at the next
// retrace; past the limit the rest of the script is given up (a way that
// led astray). True when the script may go on.
bool ReachOrWait(ScriptState& s, const Command& command, bool isWay) {
  if (Reached(command.text)) {
    s.reachingSince = kNoRetrace;
    return true;
  }
  if (s.reachingSince == kNoRetrace) s.reachingSince = machine.frameCounter;
  if (machine.frameCounter - s.reachingSince < kReachLimit) {
    s.dueRetrace = machine.frameCounter + 1;
    return false;
  }
  if (!isWay) std::fprintf(stderr, "zelto: the script never reached %s\n", PlaceWords(command.text).c_str());
  s.reachingSince = kNoRetrace;
  s.next = s.commands.size();
  return false;
}

// Runs the commands of `s` that are due; true once it is played out.
bool Play(ScriptState& s, bool isWay) {
  while (machine.frameCounter >= s.dueRetrace && s.next < s.commands.size()) {
    const Command& command = s.commands[s.next];
    if (command.op == Op::Reach && !ReachOrWait(s, command, isWay)) continue;
    ++s.next;
    Execute(s, command);
    // A way set off by the script plays before the script goes on.
    if (!isWay && way.loaded) return false;
  }
  return s.next == s.commands.size() && machine.frameCounter >= s.dueRetrace;
}

void (*wayEndRoute)(const WayEnd&) = nullptr;

// Where there is nobody to tell but a terminal.
void SayWayEnd(const WayEnd& end) {
  if (!end.exists)
    std::fprintf(stderr, "zelto: this issue has no place '%s': the main menu instead\n", end.asked.c_str());
  else if (end.reached != wayAsked.way.place)
    std::fprintf(stderr, "zelto: the way to %s ended at %s\n", end.asked.c_str(), PlaceWords(end.reached).c_str());
}

void EndWay() {
  way.loaded = false;
  scriptHeldForStartPlace = false;
  // The script's own commands go on from here.
  script.dueRetrace = std::max(script.dueRetrace, machine.frameCounter);
  lastWayEnd = {lastWayEnd.number + 1, wayAsked.place, ShownPlace().value_or(""), wayAsked.way.exists};
  if (wayEndRoute)
    wayEndRoute(lastWayEnd);
  else
    SayWayEnd(lastWayEnd);
}

bool ScriptPlaying() {
  return script.loaded && !scriptHeldForStartPlace &&
         (script.next < script.commands.size() || machine.frameCounter < script.dueRetrace);
}

}  // namespace

void RunDueScriptCommands() {
  if (way.loaded && Play(way, true)) EndWay();
  if (!way.loaded && script.loaded && !scriptHeldForStartPlace) Play(script, false);
  uint64_t due = kNoRetrace;
  if (way.loaded) due = std::max(way.dueRetrace, machine.frameCounter + 1);
  if (!way.loaded && ScriptPlaying()) due = script.dueRetrace;
  machine.scriptRetrace = due;
  // An unattended run with nothing left to play leaves as if the window
  // closed.
  const bool nothingLeft = !way.loaded && !ScriptPlaying() && !scriptHeldForStartPlace;
  if (nothingLeft && host && host->Unattended() && !closeRequestedAtEnd) {
    closeRequestedAtEnd = true;
    script.loaded = false;
    if (machine.closeRequests == 0) RequestClose();
  }
}

void InstallPlaceRouter(PlaceRouter router) { placeRouter = router; }

void RouteWayEnds(void (*route)(const WayEnd&)) { wayEndRoute = route; }

void HoldScriptForStartPlace() {
  scriptHeldForStartPlace = true;
  AddRetraceHook(RetraceEdge::Start, RunDueScriptCommands);
}

bool GoToPlace(std::string_view place) {
  if (!placeRouter || way.loaded) return false;
  WayAsked asked{std::string(place), placeRouter(place)};
  ScriptState played;
  std::istringstream lines(asked.way.commands);
  for (std::string line; std::getline(lines, line);) {
    std::string problem;
    // The router's commands are the program's own: a fault is a fault of
    // the program, said and not played.
    if (!ParseLine(line, played.commands, problem)) {
      std::fprintf(stderr, "zelto: the way to %s: %s\n", asked.place.c_str(), problem.c_str());
      return false;
    }
  }
  played.loaded = true;
  played.dueRetrace = machine.frameCounter + 1;
  way = std::move(played);
  wayAsked = std::move(asked);
  machine.scriptRetrace = std::min(machine.scriptRetrace, way.dueRetrace);
  AddRetraceHook(RetraceEdge::Start, RunDueScriptCommands);
  return true;
}

bool WayPlaying() { return way.loaded; }

const WayEnd& LastWayEnd() { return lastWayEnd; }

namespace {

// Reads one line of at most kScriptLineLimit bytes; false at the end of the
// file, and for a longer line (`tooLong` then).
bool ReadScriptLine(std::FILE* file, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  int c = 0;
  while ((c = std::fgetc(file)) != EOF && c != '\n') {
    // A CR before the LF belongs to the line end.
    if (line.size() > kScriptLineLimit || (line.size() == kScriptLineLimit && c != '\r')) return tooLong = true, false;
    line.push_back(static_cast<char>(c));
  }
  return c != EOF || !line.empty();
}

}  // namespace

bool LoadScript(const std::string& path, std::string& error) {
  // A pipe is welcome (a script made on the fly); a directory or a device
  // is a mistake, not an empty or an endless script.
  struct stat status {};
  if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode)) {
    error = "the script " + path + (S_ISDIR(status.st_mode) ? " is a directory" : " is not a file");
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) {
    error = "cannot open script " + path;
    return false;
  }
  script = ScriptState{};
  std::string line;
  int number = 0;
  bool tooLong = false;
  while (ReadScriptLine(file, line, tooLong)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const auto hash = line.find('#'); hash != std::string::npos && line.rfind("type", 0) != 0) line.erase(hash);
    std::string problem;
    if (!ParseLine(line, script.commands, problem)) {
      error = path + ":" + std::to_string(number) + ": " + problem;
      std::fclose(file);
      return false;
    }
  }
  const bool readError = std::ferror(file) != 0;
  std::fclose(file);
  if (tooLong || readError) {
    error = path + ":" + std::to_string(number + 1) + ": " +
            (tooLong ? "a line longer than " + std::to_string(kScriptLineLimit) + " bytes" : "cannot be read");
    return false;
  }
  script.loaded = true;
  closeRequestedAtEnd = false;
  machine.scriptRetrace = machine.frameCounter + 1;
  AddRetraceHook(RetraceEdge::Start, RunDueScriptCommands);
  return true;
}

}  // namespace platform
