// What the sound device does itself for a Scream Tracker 3 module, and the
// module as libxmp then gets it.
//
// libxmp 4.5 scales a note's volume by the global volume when the note's
// volume is set and again when it mixes, and it ignores the global volume
// in the module's header. The device therefore hands libxmp the module
// without its global volume commands (V) and applies the global volume
// itself, once, to what libxmp mixed: from the header's byte 30h at the
// start, then from each V at the first tick of its row. A V above 40h is
// ignored, as the tracker ignores it.
//
// The header's mixing volume (byte 33h, 10h..7Fh, its top bit the stereo
// flag) is the amplification of a mix made in software, as on a Sound
// Blaster: the device scales what libxmp mixed by it / 30h, the tracker's
// usual value, unless the card mixes itself.
//
// A channel switched off in the header (setting FFh) is not played: libxmp
// drops the channels after the last one enabled but plays one switched off
// between enabled ones, so its events are taken out too, its V among them.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace platform {

inline constexpr int kFullGlobalVolume = 64;
inline constexpr int kUsualMixingVolume = 0x30;  // at which the mix is libxmp's own

struct S3mPlan {
  std::vector<uint8_t> module;            // what libxmp loads: no V, nothing on a channel switched off
  int initial = kFullGlobalVolume;        // the header's global volume, at most 64
  std::map<uint32_t, int> setAtRow;       // GlobalVolumeRowKey(pattern, row): the row's last V up to 40h
  int mixingVolume = kUsualMixingVolume;  // the header's, 10h..7Fh
};

inline constexpr uint32_t GlobalVolumeRowKey(int pattern, int row) {
  return static_cast<uint32_t>(pattern) << 8 | static_cast<uint32_t>(row & 0xFF);
}

// Reads the patterns as libxmp's loader does (a channel beyond the last one
// enabled is read and dropped, a pattern ends after 64 rows or its packed
// length); a module too short for a header or a pattern it names keeps
// those bytes as they are, for libxmp to refuse or read as it will.
S3mPlan PlanS3m(std::span<const uint8_t> module);

}  // namespace platform
