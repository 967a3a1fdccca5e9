// The emulated machine: video memory and the banked window, the DAC and the
// CRT controller with their per-retrace latches, the keyboard controller and
// BIOS buffer, the mouse driver, the XMS driver and the clock.
#include "platform/machine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

Machine machine;
uint64_t maxFrames = 0;
std::unique_ptr<Backend> backend;
std::array<uint8_t, 4096> textModeFont{};

namespace {

constexpr size_t kKeyBufferCapacity = 15;

// The close request makes the keyboard look as if Esc were held down: port
// 60h reads Esc, and at every retrace an Esc waits in an empty buffer. The
// buffer is refilled per retrace, not at once, so that a loop which empties
// the buffer still ends.
constexpr uint8_t kEscScanCode = 1;
constexpr uint8_t kEscCharacter = 27;

void HoldEscForCloseRequest() {
  if (machine.closeRequests > 0) machine.port60 = kEscScanCode;
}

void RefillEscForCloseRequest() {
  if (machine.closeRequests > 0 && machine.keyBuffer.empty() && machine.pendingScanCode < 0)
    machine.keyBuffer.push_back({kEscCharacter, kEscScanCode});
}

// A key released after a close request must not let go of the held Esc.
void PumpHost() {
  if (backend) backend->PumpEvents();
  HoldEscForCloseRequest();
}

void ScheduleRetraceAfter(Nanos time) {
  const Nanos period = RetracePeriod(machine.mode);
  machine.nextRetraceStart = (time / period + 1) * period;
}

void OnRetraceStart() {
  machine.shownDac = machine.dac;
  machine.shownStartAddress = machine.crtcStartAddress;
  machine.nextRetraceEnd = machine.now + RetraceDuration(machine.mode);
  FlushRecording();
  ++machine.frameCounter;
  RunDueScriptCommands();
  // ZELTO_MAX_FRAMES: no run goes on for ever; a program that does not
  // leave on the close request gets a second one ten seconds later.
  if (maxFrames > 0 && (machine.frameCounter == maxFrames || machine.frameCounter == maxFrames + 700))
    RequestClose();
  HoldEscForCloseRequest();
  RefillEscForCloseRequest();
}

void OnRetraceEnd() {
  machine.shownRowScan = machine.presetRowScan;
  machine.nextRetraceEnd = -1;
  if (backend) backend->Present();
}

void BlankTextMemory(uint32_t cells) {
  for (uint32_t i = 0; i < cells; ++i) {
    machine.textMemory[2 * i] = ' ';
    machine.textMemory[2 * i + 1] = 0x07;
  }
}

void ClearVideoState() {
  std::fill(machine.svgaMemory.begin(), machine.svgaMemory.end(), 0);
  std::fill(machine.mode13hMemory.begin(), machine.mode13hMemory.end(), 0);
  machine.windowBase = 0;
  machine.crtcStartAddress = 0;
  machine.presetRowScan = 0;
}

void EnterMode(DisplayMode mode) {
  machine.mode = mode;
  // A new timing: the next retrace comes one period of the new mode on.
  machine.nextRetraceEnd = -1;
  ScheduleRetraceAfter(machine.now);
}

// A real-mode address inside the graphics window: the window's bytes.
uint8_t* ConventionalBytes(uint32_t realModeAddress, uint32_t length) {
  const uint32_t segment = realModeAddress >> 16;
  const uint32_t offset = realModeAddress & 0xFFFF;
  if (segment < 0xA000) return nullptr;
  const uint32_t linear = (segment - 0xA000) * 16 + offset;
  if (linear + length > kBankBytes) return nullptr;
  return GraphicsWindow() + linear;
}

uint8_t* BlockBytes(uint16_t handle, uint32_t offset, uint32_t length) {
  const auto block = machine.xmsBlocks.find(handle);
  if (block == machine.xmsBlocks.end()) return nullptr;
  if (uint64_t{offset} + length > block->second.size()) return nullptr;
  return block->second.data() + offset;
}

uint8_t* MoveEnd(uint16_t handle, uint32_t address, uint32_t length) {
  return handle == 0 ? ConventionalBytes(address, length) : BlockBytes(handle, address, length);
}

}  // namespace

Nanos RetracePeriod(DisplayMode mode) {
  // 70.086 Hz for the 400-line timings, 59.94 Hz for 640x480.
  return mode == DisplayMode::Svga640x480 ? Nanos{16'683'350} : Nanos{14'268'184};
}

Nanos RetraceDuration(DisplayMode mode) { return RetracePeriod(mode) / 10; }

void ResetMachine() {
  const bool mouse = machine.mousePresent;
  const bool xms = machine.xmsPresent;
  const uint32_t xmsKb = machine.xmsReportedKb;
  machine = Machine{};
  machine.mousePresent = mouse;
  machine.xmsPresent = xms;
  machine.xmsReportedKb = xmsKb;
  LoadDefaultTextPalette(machine.dac);
  machine.shownDac = machine.dac;
  BlankTextMemory(80 * 25);  // the screen the program starts on
  ScheduleRetraceAfter(0);
}

// In a real window the program may have been busy for longer than a frame
// (decoding a picture, say): the missed retraces are skipped, not replayed.
void CatchUpWithRealTime() {
  const Nanos real = backend->Clock();
  if (real - machine.now > 2 * RetracePeriod(machine.mode)) {
    machine.now = real;
    if (machine.nextRetraceEnd >= 0 && machine.nextRetraceEnd < real) OnRetraceEnd();
    ScheduleRetraceAfter(real);
  }
}

void AdvanceTo(Nanos until) {
  const bool realTime = backend && backend->RealTime();
  if (realTime) CatchUpWithRealTime();
  while (true) {
    const Nanos edge = machine.nextRetraceEnd >= 0 ? std::min(machine.nextRetraceStart, machine.nextRetraceEnd)
                                                   : machine.nextRetraceStart;
    if (edge > until) break;
    if (realTime) backend->SleepUntil(edge);
    machine.now = edge;
    if (edge == machine.nextRetraceEnd) {
      OnRetraceEnd();
    } else {
      ScheduleRetraceAfter(edge);
      OnRetraceStart();
    }
  }
  if (realTime) backend->SleepUntil(until);
  machine.now = std::max(machine.now, until);
}

void PollTick() {
  PumpHost();
  if (!backend || !backend->RealTime()) {
    AdvanceTo(machine.now + kPollQuantum);
    return;
  }
  // In a real window a loop that only polls would spin a core; after a few
  // polls without a wait it gives the processor up for a couple of
  // milliseconds, far below what a user notices.
  if (++machine.pollsSinceWait < 8) {
    AdvanceTo(std::max(machine.now, backend->Clock()));
  } else {
    machine.pollsSinceWait = 0;
    AdvanceTo(std::max(machine.now, backend->Clock()) + kRealTimePollPause);
  }
}

// ------------------------------------------------------------------ video

void SetBiosMode(uint8_t mode) {
  if (mode == 3) {
    ClearVideoState();
    BlankTextMemory(kTextMemoryBytes / 2);
    LoadDefaultTextPalette(machine.dac);
    EnterMode(DisplayMode::Text80x25);
  } else if (mode == 0x13) {
    ClearVideoState();
    LoadDefaultMode13hPalette(machine.dac);
    EnterMode(DisplayMode::Mode13h);
  }
}

bool SetVesaMode(uint16_t mode) {
  if ((mode & 0x1FF) != 0x101) return false;
  ClearVideoState();
  LoadDefaultMode13hPalette(machine.dac);
  EnterMode(DisplayMode::Svga640x480);
  return true;
}

VesaModeInfo GetVesaModeInfo(uint16_t mode) {
  if ((mode & 0x1FF) != 0x101) return {0, 0};
  return {machine.windowGranularityKb, 640};
}

void SetWindowPosition(uint16_t position) {
  machine.windowBase = uint32_t{position} * 1024 * machine.windowGranularityKb;
}

uint8_t* GraphicsWindow() {
  if (machine.mode == DisplayMode::Mode13h) return machine.mode13hMemory.data();
  if (machine.windowBase + kBankBytes > machine.svgaMemory.size()) {
    machine.windowSink.fill(0);
    return machine.windowSink.data();
  }
  return machine.svgaMemory.data() + machine.windowBase;
}

uint8_t* TextMemory() { return machine.textMemory.data(); }

DisplayMode CurrentDisplayMode() { return machine.mode; }

void WriteDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  machine.dac[3 * index] = red & 63;
  machine.dac[3 * index + 1] = green & 63;
  machine.dac[3 * index + 2] = blue & 63;
}

void ReadDac(uint8_t index, uint8_t& red, uint8_t& green, uint8_t& blue) {
  red = machine.dac[3 * index];
  green = machine.dac[3 * index + 1];
  blue = machine.dac[3 * index + 2];
}

void WaitForRetrace() {
  PumpHost();
  machine.pollsSinceWait = 0;
  // The next start strictly after now: a wait begun at a retrace's start
  // returns at the following one.
  const Nanos period = RetracePeriod(machine.mode);
  AdvanceTo((machine.now / period + 1) * period);
  PumpHost();
}

void SetCrtcStartAddress(uint16_t cellOffset) { machine.crtcStartAddress = cellOffset; }
void SetPresetRowScan(uint8_t rowScan) { machine.presetRowScan = rowScan & 31; }

void SetCursorShape(uint8_t startLine, uint8_t endLine) {
  machine.cursorStart = startLine;
  machine.cursorEnd = endLine;
}

void SetTextModeFont(const uint8_t* glyphs4096) { std::memcpy(textModeFont.data(), glyphs4096, 4096); }

// --------------------------------------------------------------- keyboard

void PushKeystroke(Keystroke key) {
  if (machine.keyBuffer.size() < kKeyBufferCapacity) machine.keyBuffer.push_back(key);
}

void SetPort60(uint8_t scanCode) { machine.port60 = scanCode; }

uint8_t ReadPort60() {
  PollTick();
  return machine.port60;
}

bool KeyWaiting() {
  if (machine.pendingScanCode >= 0) return true;
  PollTick();
  return !machine.keyBuffer.empty();
}

uint8_t TakeKey() {
  if (machine.pendingScanCode >= 0) {
    const auto scan = static_cast<uint8_t>(machine.pendingScanCode);
    machine.pendingScanCode = -1;
    return scan;
  }
  while (machine.keyBuffer.empty()) PollTick();
  const Keystroke key = machine.keyBuffer.front();
  machine.keyBuffer.pop_front();
  if (key.character == 0) machine.pendingScanCode = key.scanCode;
  return key.character;
}

// ------------------------------------------------------------------ mouse

void SetMousePosition(int x, int y) {
  machine.mouseX = static_cast<uint16_t>(std::clamp<int>(x, machine.minX, machine.maxX));
  machine.mouseY = static_cast<uint16_t>(std::clamp<int>(y, machine.minY, machine.maxY));
}

void SetMouseButton(int button, bool down) {
  const uint16_t bit = static_cast<uint16_t>(1u << button);
  machine.buttons = down ? (machine.buttons | bit) : (machine.buttons & ~bit);
}

bool MouseReset() {
  if (!machine.mousePresent) return false;
  // The driver centres the pointer on the screen of the current mode.
  machine.minX = 0;
  machine.maxX = 639;
  machine.minY = 0;
  machine.maxY = machine.mode == DisplayMode::Svga640x480 ? 479 : 199;
  SetMousePosition(320, machine.mode == DisplayMode::Svga640x480 ? 240 : 100);
  return true;
}

void MouseSetHorizontalRange(uint16_t minX, uint16_t maxX) {
  machine.minX = std::min(minX, maxX);
  machine.maxX = std::max(minX, maxX);
  SetMousePosition(machine.mouseX, machine.mouseY);
}

void MouseSetVerticalRange(uint16_t minY, uint16_t maxY) {
  machine.minY = std::min(minY, maxY);
  machine.maxY = std::max(minY, maxY);
  SetMousePosition(machine.mouseX, machine.mouseY);
}

void MouseRead(uint16_t& x, uint16_t& y, uint16_t& buttons) {
  PollTick();
  x = machine.mouseX;
  y = machine.mouseY;
  buttons = machine.mousePresent ? machine.buttons : 0;
}

void RequestClose() {
  // A second request means the user will not wait for the way out.
  if (++machine.closeRequests >= 2) {
    std::fflush(stdout);
    _exit(130);
  }
  HoldEscForCloseRequest();
  RefillEscForCloseRequest();
}

// -------------------------------------------------------------------- XMS

bool XmsInstalled() { return machine.xmsPresent; }

uint16_t XmsFreeKb() {
  if (!machine.xmsPresent) return 0;
  return static_cast<uint16_t>(std::min<uint32_t>(machine.xmsReportedKb, 0xFFFF));
}

uint16_t XmsAllocate(uint16_t kilobytes) {
  if (!machine.xmsPresent || machine.nextXmsHandle == 0) return 0;
  const uint16_t handle = machine.nextXmsHandle++;
  machine.xmsBlocks[handle] = std::vector<uint8_t>(size_t{kilobytes} * 1024, 0);
  return handle;
}

void XmsFree(uint16_t handle) { machine.xmsBlocks.erase(handle); }

bool XmsMove(const XmsMoveRecord& record) {
  if (record.length % 2 != 0) return false;
  uint8_t* source = MoveEnd(record.sourceHandle, record.sourceOffset, record.length);
  uint8_t* destination = MoveEnd(record.destHandle, record.destOffset, record.length);
  if (!source || !destination) return false;
  std::memmove(destination, source, record.length);
  return true;
}

// ------------------------------------------------------------------ timing

void WaitMilliseconds(uint32_t ms) {
  PumpHost();
  machine.pollsSinceWait = 0;
  AdvanceTo(machine.now + Nanos{ms} * 1'000'000);
}

void SpeakerTone(uint16_t hertz) {
  machine.speakerHertz = hertz;
  if (backend) backend->StartTone(hertz);
}

void SpeakerOff() {
  machine.speakerHertz = 0;
  if (backend) backend->StopTone();
}

}  // namespace platform
