// The PC speaker: one square-wave tone or silence.
#include "platform/machine/machine.h"

namespace platform {

void SpeakerTone(uint16_t hertz) {
  machine.speakerHertz = hertz;
  if (host) host->StartTone(hertz);
}

void SpeakerOff() {
  machine.speakerHertz = 0;
  if (host) host->StopTone();
}

}  // namespace platform
