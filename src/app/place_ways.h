// The ways to the places ("corners/c--/2"): the clicks and keys
// that take a reader from the screen shown to any other, which the
// platform plays (platform/places.h) for a run asked to open at a place
// and for the page's address.
#pragma once

#include <string_view>

#include "platform/places.h"

namespace app {

// The way from the screens shown now to `place`.
platform::PlaceWay WayToPlace(std::string_view place);

// Installs WayToPlace and sets off to the place the run was asked to open
// at, if any: called as the logo is about to show, so the way begins by
// leaving it.
void SetOffToStartPlace();
// From the shutdown on, the reader is led nowhere.
void StopWays();

}  // namespace app
