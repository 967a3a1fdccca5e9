// The closing screen that the shutdown shows last, and the names of the
// issue's makers that it and the help screen credit.
#pragma once

#include <string_view>

namespace app {

// The demo issue's own people: Moth Engine made it; Ferrum wrote the reader,
// Prism drew its graphics, Wobble wrote both of its tunes.
inline constexpr std::string_view kMakersCredit = "a Moth Engine production";
inline constexpr std::string_view kCodeAuthor = "Ferrum";
inline constexpr std::string_view kGraphicsArtist = "Prism";
inline constexpr std::string_view kComposer = "Wobble";

// Clears the text console and writes six rows of exactly 60 cells (five
// credit rows, an empty line, the closing row), each row in its colour
// bands: white, light grey, dark grey; the closing row white, light red,
// red. The colour stays red afterwards.
void ShowExitScreen();

}  // namespace app
