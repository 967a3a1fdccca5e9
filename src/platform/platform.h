// The stand-in hardware: everything the reader would have asked of DOS, the
// BIOS, the VGA card, the keyboard controller, the mouse driver and the XMS
// driver on the original machine. The rest of the program reaches the host
// only through these operations; nothing above this layer includes SDL or
// touches the operating system.
//
// Two backends share one emulated machine: "sdl" shows it in a real window
// paced by a real clock, "headless" runs it against a virtual clock that
// moves only when the program waits. ZELTO_BACKEND chooses between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// ---------------------------------------------------------------- host life

// Keeps the program's command line (the entry's argc and argv) for
// ParameterCount and Parameter. Called by the entry first of all, so that
// the parameters can be read before Start opens a window.
void KeepCommandLine(int argc, const char* const* argv);

// The parameters after the program's name, as DOS's run-time library gives
// them: ParameterCount of them, Parameter(1) the first, in code page 866.
// Parameter of a number beyond the count is empty.
int ParameterCount();
std::string Parameter(int number);

// Where an installed copy of the program keeps its data: the file `name` in
// share/zelto beside the folder the program runs from, when it is there (as
// a package installs it); nothing otherwise, as in a build tree.
std::optional<std::string> InstalledDataFile(std::string_view name);

// Reads the environment (ZELTO_BACKEND, ZELTO_SCRIPT, ZELTO_XMS_KB,
// ZELTO_MOUSE, ZELTO_SOUND, ZELTO_AUDIO), opens the backend and installs the
// signal handlers. Called once by the program's entry before anything else
// here but the command line.
void Start();

// Ends the process with the given exit code: closes the window and the audio
// device, flushes the console. Never returns.
[[noreturn]] void ExitProcess(int code);

// The place in the source of a call, taken as a default argument so that
// it names the caller. (std::source_location would do, but clang 14 cannot
// build it against the GCC 12 library.)
struct CodePlace {
  const char* file;
  unsigned line;
  static constexpr CodePlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// The language run-time's error stop: writes "Runtime error N at SSSS:OOOO."
// to the console and ends the process with exit code N. The location is a
// made-up segment:offset derived from the caller's file name (without its
// folder, so that every checkout prints the same) and line. A helper that
// stops for its caller takes a CodePlace of its own and passes it on, so the
// address names the failing call, not the helper.
// Nothing of the program's own shutdown runs.
[[noreturn]] void RunError(int code, CodePlace where = CodePlace::Here());

// The run-time error stop with the number a DOS file service answered, when
// it answered one (anything but 0); a success returns.
void StopOnDosError(int dosError, CodePlace where = CodePlace::Here());

// The address RunError prints for a place, as segment << 16 | offset.
uint32_t RunErrorAddress(CodePlace where);

// DOS run-time error numbers used by the program.
namespace dos_error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskRead = 100;
inline constexpr int kDiskWrite = 101;
inline constexpr int kHeapOverflow = 203;
}  // namespace dos_error

// ------------------------------------------------------------------- video

enum class DisplayMode : uint8_t { Text80x25, Mode13h, Svga640x480 };

inline constexpr uint32_t kBankBytes = 65536;
inline constexpr uint32_t kSvgaBanks = 5;                              // 640x480 fills banks 0..4
inline constexpr uint32_t kSvgaMemoryBytes = kSvgaBanks * kBankBytes;  // 327680
inline constexpr uint32_t kTextMemoryBytes = 32768;                    // B800:0000..7FFF
inline constexpr uint32_t kMode13hBytes = 64000;

// BIOS mode set (INT 10h, AH = 0): 3 gives 80x25 colour text (screen cleared
// to grey on black, CRTC start address and row scan 0), 13h gives 320x200x256
// (memory cleared). Other modes are ignored. Both load the default palette.
void SetBiosMode(uint8_t mode);

// VESA set mode: 101h gives 640x480x256 with the window at bank 0. Returns
// false (and changes nothing) for any other mode.
bool SetVesaMode(uint16_t mode);

// The fields of the VESA mode information block that the program reads.
struct VesaModeInfo {
  uint16_t winGranularityKb;
  uint16_t xResolution;
};
VesaModeInfo GetVesaModeInfo(uint16_t mode);

// The VESA window function: shows video memory from position x granularity
// on in the A000h window. Positions beyond the five banks show a sink that
// swallows writes and reads as 0.
void SetWindowPosition(uint16_t position);

// The 64 KB graphics window at A000h: the current bank in 640x480, the whole
// 320x200 screen in mode 13h.
uint8_t* GraphicsWindow();

// Colour text memory at B800h: 16384 cells of (character, attribute).
uint8_t* TextMemory();

DisplayMode CurrentDisplayMode();

// The DAC: 256 entries of three 6-bit components. Writes keep the low six
// bits of each component.
void WriteDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void ReadDac(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue);

// Returns at the start of the next vertical retrace; a wait that starts
// during a retrace returns at the following one. Text mode and mode 13h run
// at 70.086 Hz, 640x480 at 59.94 Hz.
void WaitForRetrace();

// Returns when the vertical retrace in progress has ended (input status bit
// 3 clear again); at once when none is in progress.
void WaitForRetraceEnd();

// CRT controller: the text start address (in cells, latched at the start of
// a retrace) and the preset row scan (0..15, latched at its end).
void SetCrtcStartAddress(uint16_t cellOffset);
void SetPresetRowScan(uint8_t rowScan);
// Text cursor shape (INT 10h AH = 1); start above end hides it.
void SetCursorShape(uint8_t startLine, uint8_t endLine);

// Loads the card's character generator with 256 glyphs of 8x16 (16 bytes a
// glyph, bit 7 leftmost): the text-mode display draws with them.
void SetTextModeFont(const uint8_t* glyphs4096);

// --------------------------------------------------------------- keyboard

// Port 60h: the set-1 scan code of the last key event (make code while the
// key is down, make code + 128 after its release).
uint8_t ReadPort60();

// The set-1 make codes the screens test in port 60h and read as the second
// half of extended keys.
namespace scan {
inline constexpr uint8_t kEsc = 1;
inline constexpr uint8_t kS = 31;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPgUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPgDn = 81;
// The character the Esc key puts into the keyboard buffer.
inline constexpr uint8_t kEscCharacter = 0x1B;
// Port 60h holds a key's make code plus this after its release.
inline constexpr uint8_t kReleased = 0x80;
}  // namespace scan

// The BIOS keyboard buffer (15 keystrokes). TakeKey gives an ordinary key as
// its character (code page 866) and an extended key as 0 followed, on the
// next call, by its scan code. TakeKey on an empty buffer waits for a key.
bool KeyWaiting();
uint8_t TakeKey();

// ------------------------------------------------------------------ mouse

// INT 33h: reset (false when no driver answers), position ranges, position
// in screen pixels and buttons (bit 0 left, bit 1 right).
bool MouseReset();
void MouseSetHorizontalRange(uint16_t minX, uint16_t maxX);
void MouseSetVerticalRange(uint16_t minY, uint16_t maxY);
void MouseRead(uint16_t& x, uint16_t& y, uint16_t& buttons);

// -------------------------------------------------------------------- XMS

// Free memory is what ZELTO_XMS_KB says (default 16384); "none" means no
// driver. Allocation works whatever is reported.
bool XmsInstalled();
uint16_t XmsFreeKb();
uint16_t XmsAllocate(uint16_t kilobytes);  // 0 when the block cannot be had
void XmsFree(uint16_t handle);

// The driver's move record. Handle 0 names conventional memory; the only
// conventional address the program uses is the graphics window A000:0000,
// written as the real-mode address A0000000h.
struct XmsMoveRecord {
  uint32_t length;
  uint16_t sourceHandle;
  uint32_t sourceOffset;
  uint16_t destHandle;
  uint32_t destOffset;
};
// False when a handle or a range is bad; nothing is copied then.
bool XmsMove(const XmsMoveRecord& record);

inline constexpr uint32_t RealModeAddress(uint16_t segment, uint16_t offset) {
  return (uint32_t{segment} << 16) | offset;
}

// ---------------------------------------------------------------- console

// The text console is the terminal the program was started from. Text is
// code page 866, shown as UTF-8 (character 0 as a blank); colours become
// ANSI sequences and clearing clears the terminal only on a terminal, so
// output into a pipe or a file is the plain text. A terminal whose colours
// the program changed gets its own colours back when the process ends.
void ConsoleWrite(std::string_view cp866);
void ConsoleWriteLine(std::string_view cp866);
void ConsoleSetAttribute(uint8_t attribute);  // low nibble ink, high nibble paper
void ConsoleClear();
// The cursor's column on the 80-column console, 1 at the start of a line.
int ConsoleColumn();

// ------------------------------------------------------------ timing, sound

void WaitMilliseconds(uint32_t ms);
void SpeakerTone(uint16_t hertz);
void SpeakerOff();

// ------------------------------------------------------------ sound device

// The module-playing sound device: one output at the settings the sound card
// was set up for, and a module player (libxmp) that fills it. The window
// backend plays it through the host's audio device; the headless backend
// renders it in virtual time, one retrace's worth of samples at each retrace,
// so a scripted run plays the same samples every time. ZELTO_SOUND=none: the
// host has no sound device. ZELTO_AUDIO=FILE.wav records what the device
// plays. Everything here is safe against the audio thread: the player runs
// under one lock, and Snapshot copies all channels under it at once.
namespace audio {

enum class Failure : uint8_t {
  None,
  NoDevice,        // the host has no sound device
  BadRate,         // a mixing rate the player cannot produce
  DeviceRefused,   // the host's device would not open (detail says why)
  FileUnreadable,  // the module file is missing or cannot be read
  InvalidModule,   // the file is not a module the player can load
  OutOfMemory,
};

struct Result {
  Failure failure = Failure::None;
  std::string detail;  // the host's words, when it gave any
  explicit operator bool() const { return failure == Failure::None; }
};

struct OutputFormat {
  uint32_t rate = 44100;  // Hz
  bool stereo = true;
  bool sixteenBit = false;
};
// The mixing rates the player can produce.
inline constexpr uint32_t kMinRate = 4000;
inline constexpr uint32_t kMaxRate = 49170;

// Whether the host has a sound device to open (the headless backend always
// has its virtual one).
bool DevicePresent();
// Opens the device; it plays silence until a module plays.
Result Open(const OutputFormat& format);
// Loads a module from a file of the current directory (a name, no path);
// a module loaded before is freed first.
Result LoadModule(std::string_view fileName);
void Play();  // the loaded module from its start
void Stop();  // silence; the module stays loaded
void FreeModule();
void Close();  // stops and frees everything and closes the device

// The VU level of each channel of the playing module, 0..64: it jumps to the
// channel's volume when a note starts, drops by 1 at each player tick,
// follows the volume down when that is lowered, and is scaled by the
// module's global volume / 64. channelCount is 0 when nothing plays.
inline constexpr int kMaxChannels = 32;
struct ChannelLevels {
  uint16_t channelCount = 0;
  uint8_t level[kMaxChannels] = {};
};
void Snapshot(ChannelLevels& levels);

}  // namespace audio

// ------------------------------------------------------------- DOS files

// File services of the current directory. Every call answers a DOS error
// number, 0 for success.
namespace files {
using Handle = int;
enum class Access : uint8_t { Read, Write, ReadWrite };
int Open(std::string_view name, Access access, Handle& handle);
int Create(std::string_view name, Handle& handle);  // truncates an existing file
int Read(Handle handle, void* buffer, uint32_t count, uint32_t& done);
int Write(Handle handle, const void* buffer, uint32_t count, uint32_t& done);
int Seek(Handle handle, uint32_t position);
int Size(Handle handle, uint32_t& size);
int Close(Handle handle);
int Delete(std::string_view name);
// True only for an existing plain file (not a directory).
bool IsPlainFile(std::string_view name);
}  // namespace files

}  // namespace platform
