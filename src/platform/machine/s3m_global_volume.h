// libxmp 4.5 scales a Scream Tracker 3 note's volume by the global volume
// when the note's volume is set and again when it mixes, and it ignores the
// global volume in the module's header. The sound device therefore hands
// libxmp the module without its global volume commands (V) and applies the
// global volume itself, once, to what libxmp mixed: from the header's byte
// 30h at the start, then from each V at the first tick of its row.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace platform {

inline constexpr int kFullGlobalVolume = 64;

struct GlobalVolumePlan {
  std::vector<uint8_t> module;       // what libxmp loads: every V replaced by no command
  int initial = kFullGlobalVolume;   // the header's global volume, at most 64
  std::map<uint32_t, int> setAtRow;  // GlobalVolumeRowKey(pattern, row): the row's last V, at most 64
};

inline constexpr uint32_t GlobalVolumeRowKey(int pattern, int row) {
  return static_cast<uint32_t>(pattern) << 8 | static_cast<uint32_t>(row & 0xFF);
}

// Reads the patterns as libxmp's loader does (a channel beyond the last one
// enabled is read and dropped, a pattern ends after 64 rows or its packed
// length); a module too short for a header or a pattern it names keeps
// those bytes as they are, for libxmp to refuse or read as it will.
GlobalVolumePlan TakeOutGlobalVolume(std::span<const uint8_t> module);

}  // namespace platform
