// What the screen shows as text, kept beside the picture for a host that
// offers it as text: the web page's text layer, which the browser's find,
// copy and translation and a screen reader reach. The 640x480 screens tell
// what they show as they draw it, each over the screen it was opened from;
// a text-mode screen's characters come from the text memory as displayed.
// Nothing of this changes what is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One screen's text. `place` names where the reader is, one step of a path
// per open screen ("articles", then "c--/2" for its article's second page),
// so that the page can put it into its address; a place that starts with
// '/' ("/music", a screen that leads back to the main menu) stands alone
// and the steps under it are not its. The heading and the lines,
// in reading order, are code page 866.
struct ScreenText {
  std::string place;
  std::string heading;
  std::vector<std::string> lines;
};

// A screen opened over the one it came from: its text shows until it is
// closed, and then the text of the screen under it again.
void OpenScreenText(ScreenText text);
// The screen on top shows something else (a page turned, a track chosen).
void ChangeScreenText(ScreenText text);
void CloseScreenText();

// A screen's text for as long as it lives.
class ScreenTextScope {
 public:
  explicit ScreenTextScope(ScreenText text) { OpenScreenText(std::move(text)); }
  ~ScreenTextScope() { CloseScreenText(); }
  ScreenTextScope(const ScreenTextScope&) = delete;
  ScreenTextScope& operator=(const ScreenTextScope&) = delete;
};

// What the display shows now, as UTF-8. In text mode: the 25 rows of 80
// characters from the displayed start address, each without its trailing
// blanks, and the place of the screen on top. In the graphics modes: the
// heading and lines of the screen on top, and its place. `place` is the
// open screens' steps joined with '/'.
struct ShownText {
  std::string place;
  std::string heading;
  std::vector<std::string> lines;
  bool operator==(const ShownText&) const = default;
};
ShownText CurrentShownText();

}  // namespace platform
