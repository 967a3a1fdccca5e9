#include "sound/module_player.h"

#include <string>

#include "gfx/frame_buffer.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/sound_device.h"

namespace sound {

SoundConfig soundConfig{};

namespace {

constexpr uint8_t kTextMode = 3;

// The detected card: a Sound Blaster 16 at its usual resources.
constexpr uint16_t kSoundBlaster16 = 5;
constexpr uint16_t kDetectedPort = 0x220;
constexpr uint16_t kDetectedIrq = 5;
constexpr uint16_t kDetectedDma = 1;

constexpr uint16_t kModeMono = 1, kModeStereo = 2, kMode8Bit = 4, kMode16Bit = 8;

ModuleHandle loadedHandle = 0;
ModuleHandle nextHandle = 1;

uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

// One of mono and stereo, one of 8 and 16 bits, nothing else.
bool ValidOutputMode(uint16_t mode) {
  const uint16_t channels = mode & (kModeMono | kModeStereo);
  const uint16_t bits = mode & (kMode8Bit | kMode16Bit);
  return (mode & ~(channels | bits)) == 0 && (channels == kModeMono || channels == kModeStereo) &&
         (bits == kMode8Bit || bits == kMode16Bit);
}

std::string DeviceMessage(const platform::audio::Result& result) {
  using platform::audio::Failure;
  switch (result.failure) {
    case Failure::NoDevice: return "Sound device not found";
    case Failure::BadRate: return "Invalid mixing rate " + result.detail;
    case Failure::DeviceRefused: return "Unable to open the sound device: " + result.detail;
    case Failure::OutOfMemory: return "Out of memory";
    default: return "Sound device failure";
  }
}

std::string ModuleMessage(const platform::audio::Result& result, std::string_view fileName) {
  using platform::audio::Failure;
  switch (result.failure) {
    case Failure::FileUnreadable: return "Unable to read module file " + result.detail;
    case Failure::OutOfMemory: return "Out of memory loading " + std::string(fileName);
    default: return "Invalid module file " + std::string(fileName);
  }
}

bool ReadS3mPlayInfo(PlayInfo& info) {
  platform::audio::ChannelLevels levels;
  platform::audio::Snapshot(levels);
  info.channelCount = levels.channelCount;
  for (int c = 0; c < kMaxPlayChannels; ++c) info.channels[c].volume = levels.level[c];
  return true;
}

}  // namespace

const ModulePlayer kS3mPlayer = {&ReadS3mPlayInfo};

void KitError(std::string_view message) {
  platform::audio::Close();
  gfx::SetVideoMode(kTextMode);
  platform::ConsoleWriteLine("MIDAS Error: " + std::string(message));
  platform::ExitProcess(0);
}

void SetDefaults() {
  soundConfig.deviceNumber = kKeepValue;
  soundConfig.cardType = kKeepValue;
  soundConfig.port = kKeepValue;
  soundConfig.irq = kKeepValue;
  soundConfig.dma = kKeepValue;
  soundConfig.mixRate = kDefaultMixRate;
}

void LoadConfig(std::string_view fileName) {
  namespace files = platform::files;
  files::Handle handle = -1;
  if (files::Open(fileName, files::Access::Read, handle) != 0)
    KitError("Unable to open configuration file " + std::string(fileName));
  uint8_t bytes[kConfigFileBytes] = {};
  uint32_t done = 0;
  const int error = files::Read(handle, bytes, kConfigFileBytes, done);
  files::Close(handle);
  if (error != 0 || done < kConfigFileBytes)
    KitError("Invalid configuration file " + std::string(fileName) + ": " + std::to_string(done) + " of " +
             std::to_string(kConfigFileBytes) + " bytes");
  SoundConfig read{Word(bytes),     Word(bytes + 2),  Word(bytes + 4), Word(bytes + 6),
                   Word(bytes + 8), Word(bytes + 10), Word(bytes + 12)};
  if (read.deviceNumber > kDeviceNoSound) KitError("Invalid sound device number " + std::to_string(read.deviceNumber));
  if (read.deviceNumber != kDeviceNoSound && !ValidOutputMode(read.outputMode))
    KitError("Invalid output mode " + std::to_string(read.outputMode));
  soundConfig = read;
}

void DetectDevice() {
  if (!platform::audio::DevicePresent()) {
    soundConfig.deviceNumber = kDeviceNoSound;
    return;
  }
  soundConfig.deviceNumber = kDeviceSoundBlaster;
  // Values the settings leave to the device take the detected ones.
  if (soundConfig.cardType == kKeepValue) soundConfig.cardType = kSoundBlaster16;
  if (soundConfig.port == kKeepValue) soundConfig.port = kDetectedPort;
  if (soundConfig.irq == kKeepValue) soundConfig.irq = kDetectedIrq;
  if (soundConfig.dma == kKeepValue) soundConfig.dma = kDetectedDma;
}

void Init() {
  platform::audio::OutputFormat format;
  // The UltraSound mixes on the card at its own rate (44.1 kHz for up to 14
  // voices); the setup dialog asks it no rate and writes 0.
  format.rate = soundConfig.deviceNumber == kDeviceGravisUltraSound ? kDefaultMixRate : soundConfig.mixRate;
  format.stereo = (soundConfig.outputMode & kModeStereo) != 0;
  format.sixteenBit = (soundConfig.outputMode & kMode16Bit) != 0;
  format.cardMixes = soundConfig.deviceNumber == kDeviceGravisUltraSound;
  if (const platform::audio::Result opened = platform::audio::Open(format); !opened) KitError(DeviceMessage(opened));
}

namespace {

bool TakeLoadedModule(const platform::audio::Result& loaded, std::string_view fileName, ModuleHandle& handle,
                      std::string& message) {
  if (!loaded) {
    message = ModuleMessage(loaded, fileName);
    return false;
  }
  loadedHandle = nextHandle;
  nextHandle = static_cast<ModuleHandle>(nextHandle == 0xFFFF ? 1 : nextHandle + 1);
  handle = loadedHandle;
  return true;
}

}  // namespace

bool TryLoadModule(std::string_view fileName, const ModulePlayer&, ModuleHandle& handle, std::string& message) {
  return TakeLoadedModule(platform::audio::LoadModule(fileName), fileName, handle, message);
}

bool TryLoadModule(std::string_view fileName, const std::vector<uint8_t>& bytes, const ModulePlayer&,
                   ModuleHandle& handle, std::string& message) {
  return TakeLoadedModule(platform::audio::LoadModule(fileName, bytes), fileName, handle, message);
}

ModuleHandle LoadModule(std::string_view fileName, const ModulePlayer& player) {
  ModuleHandle handle = 0;
  if (std::string message; !TryLoadModule(fileName, player, handle, message)) KitError(message);
  return handle;
}

// The device holds one module at a time: a handle other than the loaded one
// names nothing.
void PlayModule(ModuleHandle handle, uint8_t) {
  if (handle != 0 && handle == loadedHandle) platform::audio::Play();
}

void StopModule(ModuleHandle handle) {
  if (handle != 0 && handle == loadedHandle) platform::audio::Stop();
}

void FreeModule(ModuleHandle handle) {
  if (handle == 0 || handle != loadedHandle) return;
  platform::audio::FreeModule();
  loadedHandle = 0;
}

bool GetPlayInfo(PlayInfo& info) { return ReadS3mPlayInfo(info); }

void Close() {
  platform::audio::Close();
  loadedHandle = 0;
}

}  // namespace sound
