// The sound start: the sound device from the configuration file or from
// detection, then the first track, which plays in the background from here
// on.
#pragma once

namespace app {

void StartSound();

}  // namespace app
