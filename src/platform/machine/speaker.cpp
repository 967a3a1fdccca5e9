// The PC speaker: one square-wave tone or silence.
#include "platform/machine/machine.h"

namespace platform {

void SpeakerTone(uint16_t hertz) {
  machine.speakerHertz = hertz;
  if (backend) backend->StartTone(hertz);
}

void SpeakerOff() {
  machine.speakerHertz = 0;
  if (backend) backend->StopTone();
}

}  // namespace platform
