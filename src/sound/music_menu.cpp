// The music menu. Not built yet: it returns at once and the meter stays
// still.
#include "sound/music_menu.h"

namespace sound {

void MusicMenu() {}

void RefreshVuMeter() {}

}  // namespace sound
