// ZELTO_AUDIO: what the sound device plays, written as a WAV file.
#pragma once

#include <string>

namespace platform {

// From the next time the sound device opens, everything it plays goes into
// a PCM WAV file at `path` in the device's format; its sizes are written
// when the device closes.
void RecordSoundTo(const std::string& path);

}  // namespace platform
