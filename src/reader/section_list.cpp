// The section lists. Not built yet: they return at once.
#include "reader/screens.h"

namespace reader {

void ShowSectionList(uint8_t, uint8_t, uint8_t, uint8_t, uint16_t, uint16_t) {}

}  // namespace reader
