#include "app/sound_start.h"

#include "issue/data_file.h"
#include "sound/module_player.h"
#include "sound/music_control.h"
#include "state/program_state.h"

namespace app {

void StartSound() {
  const bool haveConfig = issue::FileExists(sound::kConfigReadName);
  sound::SetDefaults();
  if (haveConfig) {
    sound::LoadConfig(sound::kConfigReadName);
  } else {
    sound::DetectDevice();
    sound::soundConfig.outputMode = sound::kOutput8BitStereo;
  }
  if (sound::soundConfig.deviceNumber == sound::kDeviceNoSound) {
    // Nothing else of the kit runs until the shutdown closes it.
    state::musicState = state::kMusicNone;
    return;
  }
  sound::Init();
  sound::StartTrack(state::kMusicFirstTrack);
  sound::activePlayer = &sound::kS3mPlayer;
}

}  // namespace app
