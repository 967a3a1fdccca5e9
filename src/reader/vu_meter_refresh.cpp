#include "reader/widgets.h"

namespace reader {

// Nothing moves yet: the music issue fills this in with GetPlayInfo and
// DrawVuMeter(410, 280).
void RefreshVuMeter() {}

}  // namespace reader
