// libFuzzer target: any bytes as a music module, loaded by the sound device,
// played for a moment of virtual time, and its VU levels read. A file the
// player cannot load is refused; one it loads never gives a level beyond 64
// or more channels than the meter knows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"
#include "platform/sound_device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int firstFreeHandle = [] {
    const int handle = fuzz::EnterScratchDirectory();
    platform::host = platform::MakeHeadlessHost();
    platform::ResetMachine();
    if (!platform::audio::Open({22050, true, false})) std::abort();
    return handle;
  }();
  // From memory: the file the kit would read holds these bytes, and its
  // reading is the DOS files' own (fuzz_data_file); a write and a read an
  // input would cost more than the module's parsing.
  if (platform::LoadModuleBytes("loft.s3m", std::vector<uint8_t>(data, data + size))) {
    platform::audio::Play();
    for (int frame = 0; frame < 8; ++frame) {
      platform::WaitForRetrace();
      platform::audio::ChannelLevels levels;
      platform::audio::Snapshot(levels);
      if (levels.channelCount > platform::audio::kMaxChannels) std::abort();
      for (int c = 0; c < levels.channelCount; ++c)
        if (levels.level[c] > 64) std::abort();
    }
    platform::audio::Stop();
    platform::audio::FreeModule();
  }
  (void)firstFreeHandle;
  return 0;
}
