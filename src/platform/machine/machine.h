// Inside the platform: the emulated PC that every host shares, its state
// and the helpers its devices and the platform's hosts and harness use.
// Each device is a file of this folder with its operations in the header of
// its name one folder up (video.cpp and platform/video.h, ...); the machine
// calls no SDL and no operating system, only its host through Backend.
// Nothing outside src/platform includes this (the unit tests do, to drive
// the machine directly).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/embed.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/screen_text.h"
#include "platform/sound_device.h"
#include "platform/speaker.h"
#include "platform/text_conversion.h"
#include "platform/video.h"
#include "platform/xms.h"

namespace platform {

// Polls of the mouse or keyboard let this much time pass, so that loops that
// wait without a retrace still move the clock.
inline constexpr Nanos kPollQuantum = 250'000;
// A loop that polls this many times without waiting otherwise is waiting
// for input: its frames are shown, and in a real window it sleeps.
inline constexpr int kPollsBeforeIdle = 8;

// Blink: characters with bit 7 set are hidden for 16 of every 32 frames.
inline constexpr uint64_t kBlinkHalfPeriod = 16;

// No retrace: what Machine's retrace marks hold when nothing is due.
inline constexpr uint64_t kNoRetrace = UINT64_MAX;

// The rows of 640x480 video memory that a frame shows.
inline constexpr int kSvgaShownRows = 480;
// Write marks of 640x480 memory: each mark takes the next number of one
// count that never goes back, not even when the machine is reset, so a
// ShownInputs that saw number N compares exactly the rows marked after it.
uint64_t NextSvgaMark();
std::array<uint64_t, kSvgaShownRows> SvgaRowsMarkedNow();

struct Machine {
  DisplayMode mode = DisplayMode::Text80x25;

  // 640x480: five banks plus a sink for window positions beyond them.
  std::vector<uint8_t> svgaMemory = std::vector<uint8_t>(kSvgaMemoryBytes, 0);
  std::array<uint8_t, kBankBytes> windowSink{};
  uint32_t windowBase = 0;  // byte offset of the window into video memory
  // Where 640x480 memory may have been written, so that a frame compares
  // only those rows with what it showed last. The program reaches this
  // memory only through the window GraphicsWindow hands out, and may keep
  // the last pointer it got across a wait: the window handed out last is
  // compared at every frame, and when another position is handed out, the
  // rows of the one before are marked. Whatever writes the memory in
  // another way marks the rows it wrote (MarkSvgaWritten); the one who
  // takes all of it (SvgaMemory) makes every frame compare everything.
  std::array<uint64_t, kSvgaShownRows> svgaRowMarks = SvgaRowsMarkedNow();
  int64_t handedWindowBase = -1;  // -1: none handed out since the reset
  bool svgaHandedWhole = false;
  uint16_t windowGranularityKb = 64;
  std::vector<uint8_t> mode13hMemory = std::vector<uint8_t>(kBankBytes, 0);
  std::vector<uint8_t> textMemory = std::vector<uint8_t>(kTextMemoryBytes, 0);

  std::array<uint8_t, 768> dac{};
  uint16_t crtcStartAddress = 0;
  uint8_t presetRowScan = 0;
  uint8_t cursorStart = 13, cursorEnd = 14;

  // What the display shows: latched at the retrace (start address at its
  // start, DAC and row scan at its end).
  std::array<uint8_t, 768> shownDac{};
  uint16_t shownStartAddress = 0;
  uint8_t shownRowScan = 0;
  // The start address of the frame on the display: the one latched at the
  // last retrace's start, taken over with the row scan at its end. From a
  // retrace's start to its end the display still shows the frame before.
  uint16_t displayedStartAddress = 0;
  uint64_t frameCounter = 0;  // retraces since start, drives the blink

  // Keyboard.
  uint8_t port60 = 0;
  std::deque<Keystroke> keyBuffer;
  int pendingScanCode = -1;  // second half of an extended key taken by TakeKey

  // Mouse.
  bool mousePresent = true;
  uint16_t mouseX = 0, mouseY = 0;
  uint16_t minX = 0, maxX = 639, minY = 0, maxY = 479;
  uint16_t buttons = 0;

  // XMS.
  bool xmsPresent = true;
  uint32_t xmsReportedKb = 16384;
  std::map<uint16_t, std::vector<uint8_t>> xmsBlocks;
  uint16_t nextXmsHandle = 1;

  // Time.
  Nanos now = 0;
  Nanos nextRetraceStart = 0;
  Nanos nextRetraceEnd = -1;  // -1: no retrace in progress
  Nanos retracePhase = 0;     // retraces start at this plus whole periods
  int pollsSinceWait = 0;
  // Frames are shown only while the program waits (for a retrace, a timer
  // or input): a retrace end that passes while it is busy, say between
  // erasing and drawing the pointer, leaves its frame due until it waits.
  bool waiting = false;
  bool frameDue = false;

  // A close request (window closed, SIGINT, SIGTERM): the program is made to
  // leave as if Esc were held down.
  int closeRequests = 0;

  // Input from the host: every key, button, move of the pointer to another
  // position and close request counts one. A loop that reacts only to
  // input is held while this stands still (WaitForRetraceOrInput).
  uint64_t inputEvents = 0;

  // What the open screens show as text, the one on top last, and a count
  // of its changes.
  std::vector<ScreenText> screenTexts;
  uint64_t screenTextChanges = 0;
  // Retraces at which something outside the program acts (the number the
  // frame counter has from that retrace's start on): the next command of a
  // script and the close of the frame limit. A held program is woken for
  // them; kNoRetrace: none.
  uint64_t scriptRetrace = kNoRetrace;
  uint64_t frameLimitRetrace = kNoRetrace;
  // Likewise the retrace at whose start a real-time host's queued input
  // goes in (hosts/host_input.h).
  uint64_t hostInputRetrace = kNoRetrace;
  // The last retrace whose start brought input (a script's command);
  // kNoRetrace: none yet.
  uint64_t inputAtRetrace = kNoRetrace;
  // The state of the machine was taken at a quiet wait since the reset.
  bool quietPointTaken = false;

  uint16_t speakerHertz = 0;
};

extern Machine machine;

// What the environment asked of the machine, read once by Start; the
// power-on state of every run takes the devices' settings from here. (What
// it asks of the host is HostSettings, in hosts/hosts.h.)
struct MachineSettings {
  bool mousePresent = true;        // ZELTO_MOUSE=none: no driver answers
  bool xmsPresent = true;          // ZELTO_XMS_KB=none: no driver
  uint32_t xmsReportedKb = 16384;  // ZELTO_XMS_KB
  bool soundPresent = true;        // ZELTO_SOUND=none: the host has no sound device
  bool holdCheck = false;          // ZELTO_HOLD_CHECK=1: a wait that would hold runs the pass and checks it
};
// Called, with what changed, when a pass that a held wait would have
// skipped changed the machine (ZELTO_HOLD_CHECK); the start sets it.
extern void (*holdCheckFailed)(const std::string& what);
extern MachineSettings settings;

// Shared between the device files.
void PumpHost();  // host events in, the close request's Esc held
void HoldEscForCloseRequest();
void RefillEscForCloseRequest();
void ScheduleRetraceAfter(Nanos time);
Nanos RetraceStartAfter(Nanos time);   // the next retrace start strictly after time
void EnterMode(DisplayMode mode);      // a new timing for the retraces
void BlankTextMemory(uint32_t cells);  // spaces in grey on black
// Bytes begin..end-1 of 640x480 memory were written without the window.
void MarkSvgaWritten(uint32_t begin, uint32_t end);

// Lets time pass up to `until`, handling every retrace edge on the way. The
// backend sleeps in real time first.
void AdvanceTo(Nanos until);
// A poll of an input device: a quantum of time passes.
void PollTick();

// What else runs at the retrace edges, after the machine's own latches: at
// a retrace's start (the new frame already counted) the sound device plays
// up to it, a recording writes the last frame's pointer, a script runs the
// commands due and the frame limit closes; at its end the finished frame
// is shown (the host's Present, the first End hook), at once when the
// program waits, else as soon as it next waits. Hooks of one edge run in
// the order they were added; adding one that is there already changes
// nothing, so a part adds its hook whenever it starts.
enum class RetraceEdge : uint8_t { Start, End };
using RetraceHook = void (*)();
void AddRetraceHook(RetraceEdge edge, RetraceHook hook);

// What a composed frame is made of: the mode, the mode's memory, the DAC as
// latched and, in text mode, the latched start address and row scan, the
// blink phase and the character generator. Kept by a backend to compose a
// frame only when one of them changed (the program writes video memory
// through raw pointers, so the memory itself is compared; in 640x480 only
// the rows that may have been written since, see Machine::svgaRowMarks).
struct ShownInputs {
  bool valid = false;
  DisplayMode mode = DisplayMode::Text80x25;
  std::array<uint8_t, 768> dac{};
  uint16_t startAddress = 0;
  uint8_t rowScan = 0;
  bool blinkHidden = false;
  std::vector<uint8_t> memory;
  std::array<uint8_t, 4096> font{};
  uint64_t svgaMarkSeen = 0;  // the last 640x480 write mark taken in
};
// True when what the display shows now differs from `last`, which then
// becomes a copy of it.
bool TakeShownInputs(ShownInputs& last);

// Rows top..bottom-1 of a frame.
struct RowBand {
  int top, bottom;
};
// The rows of 640x480 memory that bytes begin..end-1 touch, cut at the
// last row shown (empty when they lie below it).
RowBand SvgaRowsOf(uint32_t begin, uint32_t end);
// What changed in the frame since the inputs were last taken: the frame as
// composed then, its rows moved up by `moved` (down when negative; text
// mode gliding), and the bands of rows that are new, top to bottom, or all
// of it (`whole`). A host composes only that (ComposeChange) and sends to
// its screen the bands, or everything when whole or moved.
struct FrameChange {
  bool whole = false;
  int moved = 0;
  std::vector<RowBand> rows;
  bool Any() const { return whole || moved != 0 || !rows.empty(); }
};
// What the display shows now against `last`, which then becomes a copy of
// it: nothing when they are the same.
FrameChange TakeShownChange(ShownInputs& last);
// The bands of a frame of frameHeight rows that a host (or a recording) sends on after
// `change`: the whole frame when it moved or changed whole, or when the host
// must draw everything anyway; the changed bands otherwise.
inline std::vector<RowBand> BandsToSend(const FrameChange& change, int frameHeight, bool everything) {
  if (everything || change.whole || change.moved != 0) return {{0, frameHeight}};
  return change.rows;
}

// Brings a frame composed from the inputs before `change` up to date:
// moves it, then composes the new bands (or all of it when whole, or when
// the frame is not of the mode's size).
void ComposeChange(Frame& frame, const FrameChange& change);

// The default DAC contents that the BIOS loads with a mode set.
void LoadDefaultTextPalette(std::array<uint8_t, 768>& dac);
void LoadDefaultMode13hPalette(std::array<uint8_t, 768>& dac);

// The character generator's glyphs (blank until the program loads a font).
extern std::array<uint8_t, 4096> textModeFont;

// The sound device (sound_device.cpp). FillSound gives the next `bytes`
// bytes the device plays in its output format (a host device's callback
// calls it from the audio thread).
void FillSound(uint8_t* out, size_t bytes);
// Tests: the player plays one more tick; what is left of the last one is
// dropped.
void PlaySoundTick();
// Loads a module from its bytes (the kit's LoadModule reads the file).
audio::Result LoadModuleBytes(std::string_view fileName, const std::vector<uint8_t>& bytes);
// Whoever listens to what the device plays (a WAV recording, a video): told
// the format when the device opens, handed every block it plays (under the
// device's lock, from the audio thread in a window), told when it closes.
// Every listener added hears it, in the order they were added.
struct SoundListener {
  void (*opened)(const audio::OutputFormat& format);
  void (*played)(const uint8_t* bytes, size_t count);
  void (*closed)();
};
void AddSoundListener(const SoundListener* listener);
// The format the device plays in now; false while it is closed.
bool OpenSoundFormat(audio::OutputFormat& format);

// What the run-time error stop does after writing its line: nothing here
// ends the process through ExitProcess. A harness that must live on after a
// stop (a fuzzer) puts a function here that leaves by throwing.
extern void (*runErrorStop)(int code);
// The same for ExitProcess: called with the exit code after the console is
// flushed and the sound device closed, before the process would end.
extern void (*processEndStop)(int code);

// A file the harness writes for the user (the WAV recording, a script's shot
// or dump) could not be written whole: its writer said so on standard
// error, and a process that would end with exit code 0 ends with
// kOutputLostExitCode instead, so that no script takes a lost file for a
// good run.
void NoteOutputLost();
bool OutputLost();
inline constexpr int kOutputLostExitCode = 74;  // EX_IOERR of sysexits.h

}  // namespace platform
