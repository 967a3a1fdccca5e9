// The text-mode viewer's glide on any text and any keys: the text rendered
// as the viewer renders it, then one frame a key pair (the display set, the
// key acting, the glide moving), then frames without a key until the glide
// has stopped. The position must stay between the top and the last screen,
// and only Esc may end the visit.
//
// Input: two bytes of text length (little-endian), the text, then two bytes
// a frame: a character and a scan code (character 0: an extended key;
// character FFh with scan code FFh: no key that frame).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"
#include "textmode/ansi_terminal.h"
#include "textmode/ansi_viewer.h"

namespace {

constexpr size_t kMaxFrames = 2000;
constexpr int kSettlingFrames = 600;

bool StartMachine() {
  platform::host = platform::MakeHeadlessHost();
  return true;
}

void Frame(textmode::TextScroll& scroll, const textmode::FrameKey& key, uint16_t maxRow) {
  textmode::SetTextScroll(static_cast<uint16_t>(scroll.position));
  const bool left = textmode::StepTextScroll(scroll, key, maxRow);
  const int32_t bottom = (int32_t{maxRow} - textmode::kScreenRows) * textmode::kScanLinesPerRow;
  if (scroll.position < 0 || scroll.position > bottom) std::abort();
  if (left != (key.present && key.character == 27)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = StartMachine();
  (void)started;
  if (size < 2) return 0;
  const size_t length = std::min<size_t>(size - 2, data[0] | data[1] << 8);
  const std::vector<uint8_t> text(data + 2, data + 2 + length);
  platform::ResetMachine();
  platform::SetBiosMode(3);
  textmode::AnsiTerminal = {};
  textmode::AnsiTerminal.textAttribute = 0x07;
  textmode::RenderAnsiText(text.data(), static_cast<uint16_t>(length));
  const uint16_t maxRow = textmode::AnsiTerminal.maxRow;
  // A text of one screen waits for Esc without a glide.
  if (maxRow <= textmode::kScreenRows) return 0;

  textmode::TextScroll scroll;
  const uint8_t* keys = data + 2 + length;
  const size_t frames = std::min((size - 2 - length) / 2, kMaxFrames);
  for (size_t n = 0; n < frames; ++n) {
    const uint8_t character = keys[2 * n];
    const uint8_t scanCode = keys[2 * n + 1];
    const bool none = character == 0xFF && scanCode == 0xFF;
    Frame(scroll, {!none, character, scanCode}, maxRow);
  }
  for (int n = 0; n < kSettlingFrames && scroll.velocity != 0; ++n) Frame(scroll, {}, maxRow);
  if (scroll.velocity != 0) std::abort();
  return 0;
}
