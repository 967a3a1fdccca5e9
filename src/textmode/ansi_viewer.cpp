// The text-mode viewer. Not built yet: it returns at once.
#include "textmode/ansi_viewer.h"

namespace textmode {

void ShowAnsiText(const uint8_t*, uint16_t) {}

}  // namespace textmode
