#include "platform/machine/s3m_global_volume.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

// Header fields of a Scream Tracker 3 module.
constexpr size_t kOrderCountAt = 0x20;
constexpr size_t kInstrumentCountAt = 0x22;
constexpr size_t kPatternCountAt = 0x24;
constexpr size_t kGlobalVolumeAt = 0x30;
constexpr size_t kMixingVolumeAt = 0x33;
constexpr uint8_t kStereoFlag = 0x80;
constexpr int kLeastMixingVolume = 0x10;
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

constexpr uint8_t kNoNote = 0xFF;

// Which channels play: those not switched off.
using PlayedChannels = std::array<bool, kChannelSettings>;

PlayedChannels ChannelsPlayed(std::span<const uint8_t> module) {
  PlayedChannels played{};
  for (size_t c = 0; c < kChannelSettings; ++c) played[c] = module[kChannelSettingsAt + c] != kChannelOff;
  return played;
}

// Walks one packed pattern from `at`: takes its V commands out into `plan`
// and empties the events of channels switched off (no note, no instrument,
// no command; a volume alone starts nothing).
void PlanPattern(S3mPlan& plan, int pattern, size_t at, const PlayedChannels& played) {
  std::vector<uint8_t>& bytes = plan.module;
  if (at + 2 > bytes.size()) return;
  int left = Word(bytes, at) - 2;
  size_t pos = at + 2;
  int row = 0;
  while (left >= 0 && row < kRows && pos < bytes.size()) {
    const uint8_t flags = bytes[pos++];
    if (flags == 0) {
      ++row;
      continue;
    }
    const bool channelPlays = played[flags & kChannelMask];
    if (flags & kNoteFollows) {
      if (pos + 2 > bytes.size()) return;
      if (!channelPlays) {
        bytes[pos] = kNoNote;
        bytes[pos + 1] = 0;
      }
      pos += 2;
      left -= 2;
    }
    if (flags & kVolumeFollows) {
      pos += 1;
      left -= 1;
    }
    if (flags & kCommandFollows) {
      if (pos + 2 > bytes.size()) return;
      const bool globalVolume = bytes[pos] == kGlobalVolumeCommand;
      if (globalVolume && channelPlays && bytes[pos + 1] <= kFullGlobalVolume)
        plan.setAtRow[GlobalVolumeRowKey(pattern, row)] = bytes[pos + 1];
      if (globalVolume || !channelPlays) {
        bytes[pos] = 0;
        bytes[pos + 1] = 0;
      }
      pos += 2;
      left -= 2;
    }
  }
}

}  // namespace

S3mPlan PlanS3m(std::span<const uint8_t> module) {
  S3mPlan plan;
  plan.module.assign(module.begin(), module.end());
  if (module.size() < kOrdersAt) return plan;
  plan.initial = std::min<int>(module[kGlobalVolumeAt], kFullGlobalVolume);
  // The tracker sets 10h..7Fh; a lower value mixes as 10h.
  plan.mixingVolume = std::max(module[kMixingVolumeAt] & (kStereoFlag - 1), kLeastMixingVolume);
  const size_t orders = Word(module, kOrderCountAt);
  const size_t instruments = Word(module, kInstrumentCountAt);
  const size_t patterns = Word(module, kPatternCountAt);
  const size_t pointersAt = kOrdersAt + orders + 2 * instruments;
  const PlayedChannels played = ChannelsPlayed(module);
  for (size_t p = 0; p < patterns && pointersAt + 2 * p + 2 <= module.size(); ++p) {
    const uint16_t paragraph = Word(module, pointersAt + 2 * p);
    if (paragraph != 0) PlanPattern(plan, static_cast<int>(p), size_t{paragraph} * 16, played);
  }
  return plan;
}

}  // namespace platform
