// Going to a place of the issue ("corners/c--/2", the steps the screens'
// texts name, platform/screen_text.h) by the input a reader would give.
// The program knows its screens and installs the way from where it is to a
// place; the harness plays that way as a script, on the virtual clock
// where the host has one and fast where it is real (the page), and the
// host hands over to the user when it is there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The way to a place: script commands (the language of ZELTO_SCRIPT) that
// take the reader from the screen shown to `place`, the place's own name
// for where they end. A place the issue does not have (`exists` false)
// gets the way to the main menu instead, `place` empty; so does a request
// while the program cannot be led anywhere (its way is then empty).
struct PlaceWay {
  bool exists = false;
  std::string place;
  std::string commands;
};
using PlaceRouter = PlaceWay (*)(std::string_view place);
void InstallPlaceRouter(PlaceRouter router);

// The place the run was asked to open at (ZELTO_PLACE, which the page
// takes from its address), empty for none.
const std::string& StartPlace();

// Sets off to `place` from wherever the reader is: the router's way plays
// from the next retrace on, and a script's own commands wait until it is
// played. False, with nothing done, without a router or while a way is
// still being played.
bool GoToPlace(std::string_view place);
bool WayPlaying();

// How the last way ended, for the host to tell: the place asked for, the
// place reached (the screens' place when the way was played; empty at the
// main menu) and whether the place asked for exists. `number` counts the
// ways that ended.
struct WayEnd {
  uint64_t number = 0;
  std::string asked;
  std::string reached;
  bool exists = false;
};
const WayEnd& LastWayEnd();

// The screens' place now: the open screens' steps joined with '/', empty
// at the main menu; nothing while no screen has told its text (the logo,
// the setup dialog).
std::optional<std::string> ShownPlace();

}  // namespace platform
