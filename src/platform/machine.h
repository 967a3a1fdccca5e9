// Inside the platform layer: the emulated machine that both backends share,
// and the hooks a backend offers. Nothing outside src/platform includes this.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Time in nanoseconds since Start, virtual or real depending on the backend.
using Nanos = int64_t;

inline constexpr Nanos kSecond = 1'000'000'000;
// Polls of the mouse or keyboard let this much time pass, so that loops that
// wait without a retrace still move the clock.
inline constexpr Nanos kPollQuantum = 250'000;
// A loop that polls this many times without waiting otherwise is waiting
// for input: its frames are shown, and in a real window it sleeps.
inline constexpr int kPollsBeforeIdle = 8;

// The retrace periods of the two VGA timings the program uses.
Nanos RetracePeriod(DisplayMode mode);
// The vertical retrace lasts this share of a frame (about 45 of 449 lines).
Nanos RetraceDuration(DisplayMode mode);

struct Keystroke {
  uint8_t character;  // 0 for an extended key
  uint8_t scanCode;
};

struct Machine {
  DisplayMode mode = DisplayMode::Text80x25;

  // 640x480: five banks plus a sink for window positions beyond them.
  std::vector<uint8_t> svgaMemory = std::vector<uint8_t>(kSvgaMemoryBytes, 0);
  std::array<uint8_t, kBankBytes> windowSink{};
  uint32_t windowBase = 0;  // byte offset of the window into video memory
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

  uint16_t speakerHertz = 0;
};

extern Machine machine;

// What the environment asked of the machine, read once by Start; the
// power-on state of every run takes the devices' settings from here.
struct MachineSettings {
  bool mousePresent = true;        // ZELTO_MOUSE=none: no driver answers
  bool xmsPresent = true;          // ZELTO_XMS_KB=none: no driver
  uint32_t xmsReportedKb = 16384;  // ZELTO_XMS_KB
  uint64_t maxFrames = 0;          // ZELTO_MAX_FRAMES (0: never)
  bool soundPresent = true;        // ZELTO_SOUND=none: the host has no sound device
  std::string audioRecordPath;     // ZELTO_AUDIO: a WAV file of what the sound device plays
  bool startFullscreen = false;    // ZELTO_FULLSCREEN=1: the window starts full screen
  bool integerScale = false;       // ZELTO_INTEGER_SCALE=1: whole multiples of the mode's size only
  int windowScale = 0;             // ZELTO_WINDOW_SCALE=N: a fixed window of N x 640x480 (0: resizable)
  bool vsync = false;              // ZELTO_VSYNC=1: present through a renderer on the display's refresh
};
extern MachineSettings settings;

// Resets the machine to its power-on state with the settings (used by Start
// and by tests).
void ResetMachine();

// Shared between the device files.
void PumpHost();  // host events in, the close request's Esc held
void HoldEscForCloseRequest();
void RefillEscForCloseRequest();
void ScheduleRetraceAfter(Nanos time);
Nanos RetraceStartAfter(Nanos time);   // the next retrace start strictly after time
void EnterMode(DisplayMode mode);      // a new timing for the retraces
void BlankTextMemory(uint32_t cells);  // spaces in grey on black

// A keystroke into the BIOS buffer (dropped when 15 are waiting).
void PushKeystroke(Keystroke key);
void SetPort60(uint8_t scanCode);
void SetMousePosition(int x, int y);  // clamped to the ranges
void SetMouseButton(int button, bool down);
void RequestClose();

// Lets time pass up to `until`, handling every retrace edge and script
// command that falls due on the way. The backend sleeps in real time first.
void AdvanceTo(Nanos until);
// A poll of an input device: a quantum of time passes.
void PollTick();

// The current display as 8-bit RGB, width x height x 3, row-major.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};
void ComposeFrame(Frame& frame);

// What a composed frame is made of: the mode, the mode's memory, the DAC as
// latched and, in text mode, the latched start address and row scan, the
// blink phase and the character generator. Kept by a backend to compose a
// frame only when one of them changed (the program writes video memory
// through raw pointers, so the memory itself is compared).
struct ShownInputs {
  bool valid = false;
  DisplayMode mode = DisplayMode::Text80x25;
  std::array<uint8_t, 768> dac{};
  uint16_t startAddress = 0;
  uint8_t rowScan = 0;
  bool blinkHidden = false;
  std::vector<uint8_t> memory;
  std::array<uint8_t, 4096> font{};
};
// True when what the display shows now differs from `last`, which then
// becomes a copy of it.
bool TakeShownInputs(ShownInputs& last);

// Rows top..bottom-1 of a frame.
struct RowBand {
  int top, bottom;
};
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
// Brings a frame composed from the inputs before `change` up to date:
// moves it, then composes the new bands (or all of it when whole, or when
// the frame is not of the mode's size).
void ComposeChange(Frame& frame, const FrameChange& change);

// The host side: a real window or nothing.
struct Backend {
  virtual ~Backend() = default;
  virtual bool RealTime() const = 0;
  // Real time since Start (only meaningful when RealTime()).
  virtual Nanos Clock() = 0;
  virtual void SleepUntil(Nanos when) = 0;
  // Sleeps until `when` or until the host has input for the machine,
  // whichever comes first.
  virtual void IdleUntil(Nanos when) { SleepUntil(when); }
  // Reads host events into the machine (keys, mouse, window close).
  virtual void PumpEvents() = 0;
  // Called at the end of each retrace with the frame to show.
  virtual void Present() = 0;
  virtual void StartTone(uint16_t hertz) = 0;
  virtual void StopTone() = 0;
  // The module player's output. A backend without a host device (headless)
  // has a virtual one that RenderVirtualSound fills at each retrace.
  virtual bool SoundDevicePresent() { return true; }
  virtual audio::Result OpenSound(const audio::OutputFormat&) { return {}; }
  virtual void CloseSound() {}
};

std::unique_ptr<Backend> MakeSdlBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();
extern std::unique_ptr<Backend> backend;

// The sound device (audio.cpp). FillSound gives the next `bytes` bytes the
// device plays in its output format (a host device's callback calls it from
// the audio thread). RenderVirtualSound plays, on a device without a host
// behind it, the samples of the virtual time up to `now`.
void FillSound(uint8_t* out, size_t bytes);
void RenderVirtualSound(Nanos now);
// Tests: the player plays one more tick; what is left of the last one is
// dropped.
void PlaySoundTick();
// Benchmarks: the backend's clock when the first tick of the module that
// Play started was handed to the device (-1 until then).
Nanos FirstSamplesOfPlayAt();
// Benchmarks: the longest a host callback took to get its samples, waiting
// for the lock included; a callback longer than its buffer lasts underruns.
Nanos LongestSoundFill();
// Benchmarks: the processor time the host callbacks took so far.
Nanos SoundFillCpu();

// Shots and dumps of the current display.
bool WritePng(const std::string& path, const Frame& frame);
bool WritePng(std::FILE* file, const Frame& frame);
bool WriteDump(const std::string& path);

// The name a script gives a key (a letter or digit as its character), or
// nothing for keys a script cannot name.
std::string ScriptKeyName(uint8_t scanCode, uint8_t character);

// ZELTO_RECORD: the user's input in a window, written as a script that
// replays the session headless. Commands carry the retrace count at which
// they happened; mouse moves are kept to one a frame.
bool StartRecording(const std::string& path, std::string& error);
bool Recording();
void RecordCommand(const std::string& command);
void RecordMouseMove(int x, int y);
// Called at each retrace start: writes the frame's last mouse move.
void FlushRecording();

// The scripted input of ZELTO_SCRIPT.
bool LoadScript(const std::string& path, std::string& error);
// Runs the script's commands that are due now; called at each retrace start.
void RunDueScriptCommands();

// Text conversion for the console and for typed text.
std::string Cp866ToUtf8(std::string_view text);
std::string Utf8ToCp866(std::string_view text);

// The default DAC contents that the BIOS loads with a mode set.
void LoadDefaultTextPalette(std::array<uint8_t, 768>& dac);
void LoadDefaultMode13hPalette(std::array<uint8_t, 768>& dac);

// The character generator's glyphs (blank until the program loads a font).
extern std::array<uint8_t, 4096> textModeFont;

// What the run-time error stop does after writing its line: nothing here
// ends the process through ExitProcess. A harness that must live on after a
// stop (a fuzzer) puts a function here that leaves by throwing.
extern void (*runErrorStop)(int code);
// The same for ExitProcess: called with the exit code after the console is
// flushed and the sound device closed, before the process would end.
extern void (*processEndStop)(int code);

}  // namespace platform
