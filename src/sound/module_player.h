// The module-playing sound kit as the program calls it: the settings of the
// sound device, device detection, set-up and close, and S3M modules that
// play in the background once started. The kit stops the program on any
// error of its own: text mode, "MIDAS Error: " and the message, exit code 0;
// the program's own shutdown does not run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sound/sound_config.h"

namespace sound {

// The kit's settings: SetDefaults, then LoadConfig or DetectDevice fill
// them; Init opens the device they name.
extern SoundConfig soundConfig;

// "Keep the device's detected or built-in value" in cardType, port, irq, dma.
inline constexpr uint16_t kKeepValue = 0xFFFF;
inline constexpr uint16_t kDefaultMixRate = 44100;

struct ChannelInfo {
  uint8_t volume;  // the VU level 0..64
};
inline constexpr int kMaxPlayChannels = 32;
struct PlayInfo {
  uint16_t channelCount;
  std::array<ChannelInfo, kMaxPlayChannels> channels;
};

// A player of the kit; both tracks are S3M modules and use kS3mPlayer.
struct ModulePlayer {
  bool (*getPlayInfo)(PlayInfo& info);
};
extern const ModulePlayer kS3mPlayer;

using ModuleHandle = uint16_t;  // 0: none

// The kit's error stop: closes the kit, returns to text mode, writes
// "MIDAS Error: " and the message, ends the process with exit code 0.
[[noreturn]] void KitError(std::string_view message);

void SetDefaults();
// Reads the seven words of the configuration file into soundConfig. A file
// that is missing or shorter than 14 bytes, or values the device cannot
// take, end in the kit's error stop.
void LoadConfig(std::string_view fileName);
// The first device found, trying Gravis UltraSound, Pro Audio Spectrum,
// Windows Sound System, Sound Blaster and No Sound in turn: a host with a
// sound device answers as a Sound Blaster 16 at 220h, IRQ 5, DMA 1.
void DetectDevice();
// Opens the device at the mixing rate and output mode of soundConfig.
void Init();
// Loads a module file of the current directory; on failure false and the
// kit's message for it.
bool TryLoadModule(std::string_view fileName, const ModulePlayer& player, ModuleHandle& handle, std::string& message);
// The same for a module file's bytes already in memory.
bool TryLoadModule(std::string_view fileName, const std::vector<uint8_t>& bytes, const ModulePlayer& player,
                   ModuleHandle& handle, std::string& message);
ModuleHandle LoadModule(std::string_view fileName, const ModulePlayer& player);
// Plays the module from its start, from channel firstChannel on.
void PlayModule(ModuleHandle handle, uint8_t firstChannel);
void StopModule(ModuleHandle handle);
void FreeModule(ModuleHandle handle);
// The channels' VU levels of the playing module; always true.
bool GetPlayInfo(PlayInfo& info);
// Undoes Init; does nothing when Init was never called.
void Close();

}  // namespace sound
