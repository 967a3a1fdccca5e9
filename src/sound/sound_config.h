// The sound settings: the seven 16-bit words of the configuration file that
// the setup dialog writes and the sound start reads, and what they mean.
#pragma once

#include <cstdint>
#include <string_view>

namespace sound {

struct SoundConfig {
  uint16_t deviceNumber;
  uint16_t cardType;
  uint16_t port;
  uint16_t irq;
  uint16_t dma;
  uint16_t mixRate;     // Hz
  uint16_t outputMode;  // bits: 1 mono, 2 stereo, 4 8-bit, 8 16-bit
};

// One file: written under the first name, looked for under the second; file
// names are compared without regard to case.
inline constexpr std::string_view kConfigWriteName = "ZELTO#3.CFG";
inline constexpr std::string_view kConfigReadName = "zelto#3.cfg";
// Seven little-endian words in field order, no header.
inline constexpr uint32_t kConfigFileBytes = 14;

inline constexpr uint16_t kDeviceGravisUltraSound = 0;
inline constexpr uint16_t kDeviceProAudioSpectrum = 1;
inline constexpr uint16_t kDeviceWindowsSoundSystem = 2;
inline constexpr uint16_t kDeviceSoundBlaster = 3;
inline constexpr uint16_t kDeviceNoSound = 4;

inline constexpr uint16_t kOutput8BitMono = 5;
inline constexpr uint16_t kOutput8BitStereo = 6;
inline constexpr uint16_t kOutput16BitMono = 9;
inline constexpr uint16_t kOutput16BitStereo = 10;

}  // namespace sound
