// The PC speaker: one square-wave tone or silence.
#pragma once

#include <cstdint>

namespace platform {

void SpeakerTone(uint16_t hertz);
void SpeakerOff();

}  // namespace platform
