// The picture gallery. Not built yet: it returns at once.
#include "reader/screens.h"

namespace reader {

void ShowPicture(std::string_view, uint16_t, uint16_t, uint8_t) {}

}  // namespace reader
