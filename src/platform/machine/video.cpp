// The VGA card with its VESA extension: the modes, video memory behind the
// banked window, the DAC, the CRT controller and the character generator.
#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"

namespace platform {

std::array<uint8_t, 4096> textModeFont{};

namespace {

uint64_t svgaMarks = 0;

void ClearVideoState() {
  // memset rather than a fill: a mode set clears 384 KB, and a fill built
  // with the sanitizers is a loop that checks every byte.
  std::memset(machine.svgaMemory.data(), 0, machine.svgaMemory.size());
  MarkSvgaWritten(0, kSvgaMemoryBytes);
  std::memset(machine.mode13hMemory.data(), 0, machine.mode13hMemory.size());
  machine.windowBase = 0;
  machine.crtcStartAddress = 0;
  machine.presetRowScan = 0;
}

}  // namespace

uint64_t NextSvgaMark() { return ++svgaMarks; }

std::array<uint64_t, kSvgaShownRows> SvgaRowsMarkedNow() {
  std::array<uint64_t, kSvgaShownRows> marks;
  marks.fill(NextSvgaMark());
  return marks;
}

RowBand SvgaRowsOf(uint32_t begin, uint32_t end) {
  return {static_cast<int>(begin / 640), static_cast<int>(std::min<uint32_t>((end + 639) / 640, kSvgaShownRows))};
}

void MarkSvgaWritten(uint32_t begin, uint32_t end) {
  if (end <= begin) return;
  const uint64_t mark = NextSvgaMark();
  const RowBand rows = SvgaRowsOf(begin, end);
  for (int row = rows.top; row < rows.bottom; ++row) machine.svgaRowMarks[row] = mark;
}

void BlankTextMemory(uint32_t cells) {
  for (uint32_t i = 0; i < cells; ++i) {
    machine.textMemory[2 * i] = ' ';
    machine.textMemory[2 * i + 1] = 0x07;
  }
}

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
  // The window handed out before may have been written through up to now.
  if (machine.handedWindowBase != int64_t{machine.windowBase}) {
    if (machine.handedWindowBase >= 0) {
      const auto before = static_cast<uint32_t>(machine.handedWindowBase);
      MarkSvgaWritten(before, before + kBankBytes);
    }
    machine.handedWindowBase = machine.windowBase;
  }
  return machine.svgaMemory.data() + machine.windowBase;
}

const uint8_t* GraphicsWindowToRead() {
  if (machine.mode == DisplayMode::Mode13h) return machine.mode13hMemory.data();
  if (machine.windowBase + kBankBytes > machine.svgaMemory.size()) {
    machine.windowSink.fill(0);
    return machine.windowSink.data();
  }
  return machine.svgaMemory.data() + machine.windowBase;
}

void FillGraphicsWindow(uint16_t offset, uint8_t colour, uint16_t count) {
  count = static_cast<uint16_t>(std::min<uint32_t>(count, kBankBytes - offset));
  if (machine.mode == DisplayMode::Mode13h) {
    std::memset(machine.mode13hMemory.data() + offset, colour, count);
    return;
  }
  if (machine.windowBase + kBankBytes > machine.svgaMemory.size()) return;  // the sink swallows it
  const uint32_t begin = machine.windowBase + offset;
  std::memset(machine.svgaMemory.data() + begin, colour, count);
  MarkSvgaWritten(begin, begin + count);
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

void SetCrtcStartAddress(uint16_t cellOffset) { machine.crtcStartAddress = cellOffset; }
void SetPresetRowScan(uint8_t rowScan) { machine.presetRowScan = rowScan & 31; }

void SetCursorShape(uint8_t startLine, uint8_t endLine) {
  machine.cursorStart = startLine;
  machine.cursorEnd = endLine;
}

void SetTextModeFont(const uint8_t* glyphs4096) { std::memcpy(textModeFont.data(), glyphs4096, 4096); }

}  // namespace platform
