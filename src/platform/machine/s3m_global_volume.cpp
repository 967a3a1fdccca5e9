/*
 * Copies a Scream Tracker 3 module, blanks the global volume commands in the copy and notes their
 * values by pattern and row. The header gives the starting volume, the played channels and the
 * place of the pattern pointers; each pointer then leads to one packed pattern, which is walked
 * and edited in place. The caller's bytes are never changed.
 */
#include "platform/machine/s3m_global_volume.h"

#include <algorithm>

namespace platform {

namespace {

// Header fields of a Scream Tracker 3 module.
constexpr size_t kOrderCountAt = 0x20;
constexpr size_t kInstrumentCountAt = 0x22;
constexpr size_t kPatternCountAt = 0x24;
constexpr size_t kGlobalVolumeAt = 0x30;
constexpr size_t kChannelSettingsAt = 0x40;
constexpr size_t kChannelSettings = 32;
constexpr size_t kOrdersAt = 0x60;
constexpr uint8_t kChannelOff = 0xFF;

// Packed pattern data: a byte of flags and channel, 0 ending a row.
constexpr uint8_t kChannelMask = 0x1F;
constexpr uint8_t kNoteFollows = 0x20;
constexpr uint8_t kVolumeFollows = 0x40;
constexpr uint8_t kCommandFollows = 0x80;
constexpr int kRows = 64;
constexpr uint8_t kGlobalVolumeCommand = 'V' - 'A' + 1;

uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
  // Low byte first: 34h 12h reads as 1234h. Nothing is checked here, so callers make sure both
  // bytes exist.
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The channels libxmp plays: up to the last one enabled.
int PlayedChannels(std::span<const uint8_t> module) {
  int channels = 0;
  // Disabled channels below the last enabled one still count: with only channels 0 and 5 on, the
  // result is 6.
  for (size_t c = 0; c < kChannelSettings; ++c)
    if (module[kChannelSettingsAt + c] != kChannelOff) channels = static_cast<int>(c) + 1;
  return channels;
}

// Walks one packed pattern from `at`, taking its V commands out of `plan`.
void TakeOutOfPattern(GlobalVolumePlan& plan, int pattern, size_t at, int channels) {
  std::vector<uint8_t>& bytes = plan.module;
  if (at + 2 > bytes.size()) return;
  // The stored length includes its own two bytes. A length of 0 or 1 leaves this negative, and the
  // pattern is not walked.
  int left = Word(bytes, at) - 2;
  size_t pos = at + 2;
  int row = 0;
  while (left >= 0 && row < kRows && pos < bytes.size()) {
    const uint8_t flags = bytes[pos++];
    if (flags == 0) {
      ++row;
      continue;
    }
    if (flags & kNoteFollows) {
      pos += 2;
      left -= 2;
    }
    if (flags & kVolumeFollows) {
      pos += 1;
      left -= 1;
    }
    if (flags & kCommandFollows) {
      if (pos + 2 > bytes.size()) return;
      if (bytes[pos] == kGlobalVolumeCommand && (flags & kChannelMask) < channels) {
        // A later V in the same row overwrites an earlier one, and a parameter of 80 is stored as
        // 64.
        plan.setAtRow[GlobalVolumeRowKey(pattern, row)] = std::min<int>(bytes[pos + 1], kFullGlobalVolume);
        // Zeroing the two bytes instead of removing them keeps the packed length and every pattern
        // pointer valid.
        bytes[pos] = 0;
        bytes[pos + 1] = 0;
      }
      pos += 2;
      left -= 2;
    }
  }
}

}  // namespace

GlobalVolumePlan TakeOutGlobalVolume(std::span<const uint8_t> module) {
  GlobalVolumePlan plan;
  plan.module.assign(module.begin(), module.end());
  if (module.size() < kOrdersAt) return plan;
  plan.initial = std::min<int>(module[kGlobalVolumeAt], kFullGlobalVolume);
  const size_t orders = Word(module, kOrderCountAt);
  const size_t instruments = Word(module, kInstrumentCountAt);
  const size_t patterns = Word(module, kPatternCountAt);
  // Orders take one byte each and instrument pointers two: 4 orders and 3 instruments put the
  // pattern pointers at 96 + 4 + 6 = 106.
  const size_t pointersAt = kOrdersAt + orders + 2 * instruments;
  const int channels = PlayedChannels(module);
  for (size_t p = 0; p < patterns && pointersAt + 2 * p + 2 <= module.size(); ++p) {
    const uint16_t paragraph = Word(module, pointersAt + 2 * p);
    if (paragraph != 0) TakeOutOfPattern(plan, static_cast<int>(p), size_t{paragraph} * 16, channels);
  }
  return plan;
}

}  // namespace platform
