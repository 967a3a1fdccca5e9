// What the monitor shows: the current mode's memory through the DAC as it
// was latched at the last retrace, and the BIOS default palettes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/machine/machine.h"

namespace platform {

namespace {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;

// The attribute controller's default map from the 16 text colours to DAC
// entries (colour 6 is brown through entry 20, the bright ones 56..63).
constexpr uint8_t kAttributeToDac[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

uint8_t Widen(uint8_t component) { return static_cast<uint8_t>((component << 2) | (component >> 4)); }

// The latched DAC widened to 8-bit components once per frame.
struct Rgb {
  uint8_t r, g, b;
};
std::array<Rgb, 256> WidenedPalette() {
  std::array<Rgb, 256> table;
  for (int i = 0; i < 256; ++i)
    table[i] = {Widen(machine.shownDac[3 * i]), Widen(machine.shownDac[3 * i + 1]), Widen(machine.shownDac[3 * i + 2])};
  return table;
}

void PutRgb(uint8_t* out, const Rgb& colour) {
  out[0] = colour.r;
  out[1] = colour.g;
  out[2] = colour.b;
}

void SizeFrame(Frame& frame, int width, int height) {
  frame.width = width;
  frame.height = height;
  frame.rgb.resize(size_t(width) * height * 3);
}

// Rows top..bottom-1 of an indexed picture of the frame's width.
void ComposeIndexedRows(Frame& frame, const uint8_t* pixels, const std::array<Rgb, 256>& palette, int top, int bottom) {
  const size_t first = size_t(top) * frame.width;
  const size_t end = size_t(bottom) * frame.width;
  uint8_t* out = frame.rgb.data() + first * 3;
  for (size_t i = first; i < end; ++i, out += 3) PutRgb(out, palette[pixels[i]]);
}

void ComposeIndexed(Frame& frame, const uint8_t* pixels, int width, int height) {
  SizeFrame(frame, width, height);
  ComposeIndexedRows(frame, pixels, WidenedPalette(), 0, height);
}

// The 9th dot of a cell repeats the 8th for the line-drawing characters, so
// boxes join up; elsewhere it is background.
bool NinthDotRepeats(uint8_t character) { return character >= 0xC0 && character <= 0xDF; }

bool BlinkHidden() { return (machine.frameCounter / kBlinkHalfPeriod) % 2 == 1; }

// Scan lines top..bottom-1 of the text screen as DAC entries: put(pixel,
// entry) for every dot of them, pixel counted from the screen's top left.
template <typename Put>
void ForTextDots(int top, int bottom, Put put) {
  const bool blinkHidden = BlinkHidden();
  constexpr int width = kTextColumns * kCellWidth;
  for (int y = top; y < bottom; ++y) {
    // The preset row scan moves the picture up by that many scan lines.
    const int line = y + machine.shownRowScan;
    const int row = line / kCellHeight;
    const int glyphRow = line % kCellHeight;
    for (int column = 0; column < kTextColumns; ++column) {
      const uint32_t cell = (uint32_t{machine.displayedStartAddress} + uint32_t(row) * kTextColumns + column) * 2;
      const uint8_t character = cell + 1 < kTextMemoryBytes ? machine.textMemory[cell] : 0;
      const uint8_t attribute = cell + 1 < kTextMemoryBytes ? machine.textMemory[cell + 1] : 0;
      const uint8_t ink = kAttributeToDac[attribute & 0x0F];
      const uint8_t paper = kAttributeToDac[(attribute >> 4) & 0x07];
      uint8_t bits = textModeFont[character * 16 + glyphRow];
      if ((attribute & 0x80) && blinkHidden) bits = 0;
      const size_t first = size_t(y) * width + column * kCellWidth;
      for (int dot = 0; dot < kCellWidth; ++dot) {
        const bool on = dot < 8 ? (bits >> (7 - dot)) & 1 : (NinthDotRepeats(character) && (bits & 1));
        put(first + dot, on ? ink : paper);
      }
    }
  }
}

void ComposeTextLines(Frame& frame, const std::array<Rgb, 256>& palette, int top, int bottom) {
  ForTextDots(top, bottom, [&](size_t pixel, uint8_t entry) { PutRgb(&frame.rgb[pixel * 3], palette[entry]); });
}

void ComposeText(Frame& frame) {
  SizeFrame(frame, kTextColumns * kCellWidth, kTextRows * kCellHeight);
  ComposeTextLines(frame, WidenedPalette(), 0, frame.height);
}

// Whether a cell on the text screen has its blink bit set: only then does
// the blink phase change the picture. The preset row scan can show part of
// a 26th row.
bool AnyShownCellBlinks() {
  const uint32_t first = machine.displayedStartAddress;
  for (uint32_t cell = first; cell < first + uint32_t{kTextRows + 1} * kTextColumns; ++cell) {
    const uint32_t attribute = cell * 2 + 1;
    if (attribute < kTextMemoryBytes && (machine.textMemory[attribute] & 0x80)) return true;
  }
  return false;
}

// The bytes of video memory the current mode shows.
std::pair<const uint8_t*, size_t> ShownMemory() {
  switch (machine.mode) {
    case DisplayMode::Svga640x480: return {machine.svgaMemory.data(), size_t{640} * 480};
    case DisplayMode::Mode13h: return {machine.mode13hMemory.data(), size_t{320} * 200};
    case DisplayMode::Text80x25: break;
  }
  return {machine.textMemory.data(), machine.textMemory.size()};
}

// Adds rows top..bottom-1 to the bands, joined to the last band when they
// follow it (bands come top to bottom).
void AddBand(std::vector<RowBand>& bands, int top, int bottom) {
  if (bottom <= top) return;
  if (!bands.empty() && top <= bands.back().bottom) {
    bands.back().bottom = std::max(bands.back().bottom, bottom);
    return;
  }
  bands.push_back({top, bottom});
}

// The rows of an indexed picture that differ from the copy, which takes
// them on; row 0 of them is row `firstRow` of the frame.
void AddChangedRows(uint8_t* copy, const uint8_t* memory, int width, int height, std::vector<RowBand>& bands,
                    int firstRow = 0) {
  // Most frames change nothing: one comparison of the whole says so.
  if (std::memcmp(copy, memory, size_t(width) * height) == 0) return;
  for (int y = 0; y < height; ++y) {
    const size_t at = size_t(y) * width;
    if (std::memcmp(copy + at, memory + at, width) == 0) continue;
    std::memcpy(copy + at, memory + at, width);
    AddBand(bands, firstRow + y, firstRow + y + 1);
  }
}

// The rows of 640x480 memory that may have changed since `last` took them
// in: those marked since, those of the window handed out last, or all of
// them once the memory was handed out whole.
std::array<bool, kSvgaShownRows> SvgaRowsToCompare(const ShownState& last) {
  std::array<bool, kSvgaShownRows> compare;
  for (int row = 0; row < kSvgaShownRows; ++row)
    compare[row] = machine.svgaHandedWhole || machine.svgaRowMarks[row] > last.svgaMarkSeen;
  if (machine.handedWindowBase >= 0) {
    const auto base = static_cast<uint32_t>(machine.handedWindowBase);
    const RowBand window = SvgaRowsOf(base, base + kBankBytes);
    for (int row = window.top; row < window.bottom; ++row) compare[row] = true;
  }
  return compare;
}

// The rows of 640x480 memory that differ from the copy, which takes them
// on; only the rows that may have changed are looked at, each run of them
// compared first as a whole, since most frames change nothing.
void AddChangedSvgaRows(ShownState& last, std::vector<RowBand>& bands) {
  const std::array<bool, kSvgaShownRows> compare = SvgaRowsToCompare(last);
  last.svgaMarkSeen = NextSvgaMark();
  for (int top = 0; top < kSvgaShownRows;) {
    if (!compare[top]) {
      ++top;
      continue;
    }
    int bottom = top;
    while (bottom < kSvgaShownRows && compare[bottom]) ++bottom;
    const size_t at = size_t(top) * 640;
    AddChangedRows(last.memory.data() + at, machine.svgaMemory.data() + at, 640, bottom - top, bands, top);
    top = bottom;
  }
}

// Scan lines of the text screen that cell row `row` (from the top of the
// screen) covers under the preset row scan.
RowBand CellRowLines(int row, int rowScan) {
  return {std::max(0, row * kCellHeight - rowScan),
          std::min(kTextRows * kCellHeight, (row + 1) * kCellHeight - rowScan)};
}

// The text screen against the last inputs: scrolled as a whole while
// nothing else changed (the new lines only), or the cell rows whose bytes
// changed, and on a blink flip the cell rows with a blinking cell.
void TextChange(const ShownState& last, const uint8_t* memory, uint16_t startAddress, uint8_t rowScan, bool blinkHidden,
                FrameChange& change) {
  const bool memorySame = std::memcmp(last.memory.data(), memory, kTextMemoryBytes) == 0;
  if (last.startAddress != startAddress || last.rowScan != rowScan) {
    if (!memorySame || last.blinkHidden != blinkHidden ||
        last.startAddress % kTextColumns != startAddress % kTextColumns) {
      change.whole = true;
      return;
    }
    const int lines = kTextRows * kCellHeight;
    const int moved =
        (startAddress / kTextColumns - last.startAddress / kTextColumns) * kCellHeight + rowScan - last.rowScan;
    if (std::abs(moved) >= lines) {
      change.whole = true;
      return;
    }
    change.moved = moved;
    change.rows.push_back(moved > 0 ? RowBand{lines - moved, lines} : RowBand{0, -moved});
    return;
  }
  // 26 cell rows: the preset row scan can show part of one more.
  for (int row = 0; row <= kTextRows; ++row) {
    const uint32_t first = (uint32_t{startAddress} + uint32_t(row) * kTextColumns) * 2;
    const uint32_t end = std::min<uint32_t>(first + kTextColumns * 2, kTextMemoryBytes);
    bool changed =
        !memorySame && first < end && std::memcmp(last.memory.data() + first, memory + first, end - first) != 0;
    if (!changed && last.blinkHidden != blinkHidden)
      for (uint32_t attribute = first + 1; attribute < end; attribute += 2)
        changed = changed || (memory[attribute] & 0x80);
    if (changed) {
      const RowBand lines = CellRowLines(row, rowScan);
      AddBand(change.rows, lines.top, lines.bottom);
    }
  }
}

}  // namespace

bool TakeShownState(ShownState& last) { return TakeShownChange(last).Any(); }

FrameChange TakeShownChange(ShownState& last) {
  FrameChange change;
  const auto [memory, size] = ShownMemory();
  const bool text = machine.mode == DisplayMode::Text80x25;
  // The start address, row scan, blink and font only matter in text mode.
  const uint16_t startAddress = text ? machine.displayedStartAddress : 0;
  const uint8_t rowScan = text ? machine.shownRowScan : 0;
  const bool blinkHidden = text && BlinkHidden() && AnyShownCellBlinks();
  const bool sameMode = last.valid && last.mode == machine.mode && last.memory.size() == size &&
                        last.dac == machine.shownDac && (!text || last.font == textModeFont);
  if (!sameMode) {
    change.whole = true;
  } else if (text) {
    TextChange(last, memory, startAddress, rowScan, blinkHidden, change);
  } else if (machine.mode == DisplayMode::Svga640x480) {
    // Only the rows that changed are copied.
    AddChangedSvgaRows(last, change.rows);
    return change;
  } else {
    AddChangedRows(last.memory.data(), memory, 320, 200, change.rows);
    return change;
  }
  last.valid = true;
  last.mode = machine.mode;
  last.startAddress = startAddress;
  last.rowScan = rowScan;
  last.blinkHidden = blinkHidden;
  last.dac = machine.shownDac;
  last.memory.assign(memory, memory + size);
  last.svgaMarkSeen = NextSvgaMark();
  if (text) last.font = textModeFont;
  return change;
}

void ComposeChange(Frame& frame, const FrameChange& change) {
  const bool text = machine.mode == DisplayMode::Text80x25;
  const uint8_t* pixels =
      machine.mode == DisplayMode::Svga640x480 ? machine.svgaMemory.data() : machine.mode13hMemory.data();
  const int width = text ? kTextColumns * kCellWidth : machine.mode == DisplayMode::Svga640x480 ? 640 : 320;
  const int height = text ? kTextRows * kCellHeight : machine.mode == DisplayMode::Svga640x480 ? 480 : 200;
  if (change.whole || frame.width != width || frame.height != height ||
      frame.rgb.size() != size_t(width) * height * 3 || std::abs(change.moved) >= height) {
    ComposeFrame(frame);
    return;
  }
  const size_t rowBytes = size_t(width) * 3;
  if (change.moved > 0) {
    std::memmove(frame.rgb.data(), frame.rgb.data() + change.moved * rowBytes, (height - change.moved) * rowBytes);
  } else if (change.moved < 0) {
    std::memmove(frame.rgb.data() - change.moved * rowBytes, frame.rgb.data(), (height + change.moved) * rowBytes);
  }
  const std::array<Rgb, 256> palette = WidenedPalette();
  for (const RowBand& band : change.rows) {
    if (text)
      ComposeTextLines(frame, palette, band.top, band.bottom);
    else
      ComposeIndexedRows(frame, pixels, palette, band.top, band.bottom);
  }
}

bool ShownOnDisplay(uint64_t retrace, Nanos retracePeriod, Nanos displayPeriod) {
  if (retrace == 0 || retracePeriod >= displayPeriod || displayPeriod <= 0) return true;
  // The refreshes up to retrace k's time, k * retracePeriod.
  auto refreshes = [&](uint64_t k) {
    return k * static_cast<uint64_t>(retracePeriod) / static_cast<uint64_t>(displayPeriod);
  };
  return refreshes(retrace) != refreshes(retrace - 1);
}

void ComposeIndexedFrame(IndexedFrame& frame) {
  const std::array<Rgb, 256> palette = WidenedPalette();
  for (int i = 0; i < 256; ++i)
    frame.palette[i] = uint32_t{palette[i].r} << 16 | uint32_t{palette[i].g} << 8 | palette[i].b;
  if (machine.mode == DisplayMode::Text80x25) {
    frame.width = kTextColumns * kCellWidth;
    frame.height = kTextRows * kCellHeight;
    frame.entries.resize(size_t(frame.width) * frame.height);
    ForTextDots(0, frame.height, [&](size_t pixel, uint8_t entry) { frame.entries[pixel] = entry; });
    return;
  }
  const bool svga = machine.mode == DisplayMode::Svga640x480;
  frame.width = svga ? 640 : 320;
  frame.height = svga ? 480 : 200;
  const uint8_t* pixels = svga ? machine.svgaMemory.data() : machine.mode13hMemory.data();
  frame.entries.assign(pixels, pixels + size_t(frame.width) * frame.height);
}

void ComposeFrame(Frame& frame) {
  switch (machine.mode) {
    case DisplayMode::Svga640x480: ComposeIndexed(frame, machine.svgaMemory.data(), 640, 480); break;
    case DisplayMode::Mode13h: ComposeIndexed(frame, machine.mode13hMemory.data(), 320, 200); break;
    case DisplayMode::Text80x25: ComposeText(frame); break;
  }
}

void LoadDefaultTextPalette(std::array<uint8_t, 768>& dac) {
  dac.fill(0);
  // The 64 colours of the EGA palette, rgbRGB bits: the low three give 42,
  // the high three add 21.
  for (int i = 0; i < 64; ++i) {
    dac[3 * i] = static_cast<uint8_t>(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
    dac[3 * i + 1] = static_cast<uint8_t>(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
    dac[3 * i + 2] = static_cast<uint8_t>((i & 1) * 42 + ((i >> 3) & 1) * 21);
  }
}

void LoadDefaultMode13hPalette(std::array<uint8_t, 768>& dac) {
  dac.fill(0);
  // 0..15: the sixteen text colours.
  std::array<uint8_t, 768> ega{};
  LoadDefaultTextPalette(ega);
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) dac[3 * i + c] = ega[3 * kAttributeToDac[i] + c];
  // 16..31: a grey ramp.
  static constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) dac[3 * (16 + i) + c] = kGreys[i];
  // 32..247: 24 hues at three saturations and three intensities.
  static constexpr double kIntensity[3] = {63, 28, 16};
  static constexpr double kFloor[3] = {0, 0.45, 0.7};
  int index = 32;
  for (int level = 0; level < 3; ++level)
    for (int saturation = 0; saturation < 3; ++saturation)
      for (int hue = 0; hue < 24; ++hue, ++index) {
        const double h = hue / 4.0;  // six sectors of four steps
        auto channel = [&](double offset) {
          double d = std::fmod(h - offset + 6.0, 6.0);
          double v = d < 1 ? 1 : d < 2 ? 2 - d : d < 4 ? 0 : d < 5 ? d - 4 : 1;
          v = kFloor[saturation] + (1 - kFloor[saturation]) * v;
          return static_cast<uint8_t>(std::lround(v * kIntensity[level]));
        };
        dac[3 * index] = channel(0);
        dac[3 * index + 1] = channel(2);
        dac[3 * index + 2] = channel(4);
      }
}

}  // namespace platform
