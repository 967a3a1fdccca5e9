// libFuzzer target: any bytes as the sound configuration file, read by the
// sound start and, when they name a device, opened as it. A file the kit
// cannot take ends in its error stop (here: a thrown process end); one it
// takes leaves settings the device can play.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"
#include "sound/module_player.h"
#include "sound/sound_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int firstFreeHandle = [] {
    const int handle = fuzz::EnterScratchDirectory();
    platform::host = platform::MakeHeadlessHost();
    platform::ResetMachine();
    return handle;
  }();
  const int file = open(std::string(sound::kConfigWriteName).c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  if (file < 0) std::abort();
  fuzz::WriteAt(file, data, size, 0);
  close(file);
  const int stop = fuzz::RunStopping([] {
    sound::SetDefaults();
    sound::LoadConfig(sound::kConfigReadName);
    if (sound::soundConfig.deviceNumber > sound::kDeviceNoSound) std::abort();
    if (sound::soundConfig.deviceNumber != sound::kDeviceNoSound) sound::Init();
  });
  // Only the kit's error stop may end it, never a run-time error.
  if (stop != 0 && stop != fuzz::kProcessEnd) std::abort();
  fuzz::RunStopping([] { sound::Close(); });
  fuzz::CleanUp(firstFreeHandle);
  return 0;
}
