// The screens' texts, a stack as the screens open over each other, and the
// text the display shows from them or from the text memory.
#include "platform/screen_text.h"

#include "platform/machine/machine.h"
#include "platform/places.h"
#include "platform/text_conversion.h"

namespace platform {

namespace {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextCells = static_cast<int>(kTextMemoryBytes / 2);

std::string WithoutTrailingBlanks(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The rows the display shows from its start address; the memory wraps as
// the card's address counter does.
std::vector<std::string> TextModeRows() {
  std::vector<std::string> rows;
  for (int row = 0; row < kTextRows; ++row) {
    std::string cp866;
    for (int column = 0; column < kTextColumns; ++column) {
      const int cell = (machine.displayedStartAddress + row * kTextColumns + column) % kTextCells;
      const uint8_t character = machine.textMemory[static_cast<size_t>(cell) * 2];
      // The control characters' pictures are no text.
      cp866 += static_cast<char>(character < 0x20 || character == 0x7F ? ' ' : character);
    }
    rows.push_back(WithoutTrailingBlanks(Cp866ToUtf8(cp866)));
  }
  return rows;
}

}  // namespace

void OpenScreenText(ScreenText text) {
  machine.screenTexts.push_back(std::move(text));
  ++machine.screenTextChanges;
}

void ChangeScreenText(ScreenText text) {
  if (machine.screenTexts.empty()) return OpenScreenText(std::move(text));
  machine.screenTexts.back() = std::move(text);
  ++machine.screenTextChanges;
}

void CloseScreenText() {
  if (machine.screenTexts.empty()) return;
  machine.screenTexts.pop_back();
  ++machine.screenTextChanges;
}

std::optional<std::string> ShownPlace() {
  if (machine.screenTexts.empty()) return std::nullopt;
  std::string place;
  for (const ScreenText& text : machine.screenTexts) {
    if (text.place.empty()) continue;
    // A place from the top ("/music") does not lie under the screens below.
    if (text.place.front() == '/') {
      place = text.place.substr(1);
      continue;
    }
    if (!place.empty()) place += '/';
    place += text.place;
  }
  return place;
}

ShownText CurrentShownText() {
  ShownText shown;
  shown.place = ShownPlace().value_or("");
  if (machine.mode == DisplayMode::Text80x25) {
    shown.lines = TextModeRows();
    return shown;
  }
  if (machine.screenTexts.empty()) return shown;
  shown.heading = Cp866ToUtf8(machine.screenTexts.back().heading);
  for (const std::string& line : machine.screenTexts.back().lines) shown.lines.push_back(Cp866ToUtf8(line));
  return shown;
}

}  // namespace platform
