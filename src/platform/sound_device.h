// The module-playing sound device and its kit's operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The module-playing sound device: one output at the settings the sound card
// was set up for, and a module player (libxmp) that fills it. The window
// host plays it through the host's audio device; the headless host
// renders it in virtual time, one retrace's worth of samples at each retrace,
// so a scripted run plays the same samples every time. ZELTO_SOUND=none: the
// host has no sound device. ZELTO_AUDIO=FILE.wav records what the device
// plays. Everything here is safe against the audio thread: the player runs
// under one lock, and Snapshot copies all channels under it at once.
namespace audio {

enum class Failure : uint8_t {
  None,
  NoDevice,        // the host has no sound device
  BadRate,         // a mixing rate the player cannot produce
  DeviceRefused,   // the host's device would not open (detail says why)
  FileUnreadable,  // the module file is missing or cannot be read
  InvalidModule,   // the file is not a module the player can load
  OutOfMemory,
};

struct Result {
  Failure failure = Failure::None;
  std::string detail;  // the host's words, when it gave any
  explicit operator bool() const { return failure == Failure::None; }
};

struct OutputFormat {
  uint32_t rate = 44100;  // Hz
  bool stereo = true;
  bool sixteenBit = false;
  // The card mixes the channels itself (the Gravis UltraSound), so a
  // module's mixing volume, the software mix's amplification, plays no part.
  bool cardMixes = false;
};
// The mixing rates the player can produce.
inline constexpr uint32_t kMinRate = 4000;
inline constexpr uint32_t kMaxRate = 49170;

// Whether the host has a sound device to open (the headless host always
// has its virtual one).
bool DevicePresent();
// Opens the device; it plays silence until a module plays.
Result Open(const OutputFormat& format);
// Loads a module from a file of the current directory (a name, no path);
// a module loaded before is freed first.
Result LoadModule(std::string_view fileName);
// Loads a module from its bytes in memory; `name` is the file name it goes
// by in messages.
Result LoadModule(std::string_view name, const std::vector<uint8_t>& bytes);
void Play();  // the loaded module from its start
void Stop();  // silence; the module stays loaded
void FreeModule();
void Close();  // stops and frees everything and closes the device

// The VU level of each channel of the playing module, 0..64: it jumps to the
// channel's volume when a note starts, drops by 1 at each player tick,
// follows the volume down when that is lowered, and is scaled by the
// module's global volume / 64. channelCount is 0 when nothing plays.
inline constexpr int kMaxChannels = 32;
struct ChannelLevels {
  uint16_t channelCount = 0;
  uint8_t level[kMaxChannels] = {};
};
void Snapshot(ChannelLevels& levels);

}  // namespace audio

}  // namespace platform
