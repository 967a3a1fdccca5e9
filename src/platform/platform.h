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
#include <string>
#include <string_view>

namespace platform {

// ---------------------------------------------------------------- host life

// Reads the environment (ZELTO_BACKEND, ZELTO_SCRIPT, ZELTO_XMS_KB,
// ZELTO_MOUSE), opens the backend and installs the signal handlers. Called
// once by the program's entry before anything else here.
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
// code page 866, shown as UTF-8; colours become ANSI sequences on a terminal
// and are dropped otherwise.
void ConsoleWrite(std::string_view cp866);
void ConsoleWriteLine(std::string_view cp866);
void ConsoleSetAttribute(uint8_t attribute);  // low nibble ink, high nibble paper
void ConsoleClear();

// ------------------------------------------------------------ timing, sound

void WaitMilliseconds(uint32_t ms);
void SpeakerTone(uint16_t hertz);
void SpeakerOff();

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
