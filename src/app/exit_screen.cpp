#include "app/exit_screen.h"

#include <string>

#include "platform/console.h"

namespace app {

namespace {

constexpr size_t kRowCells = 60;

// Text-mode colours by number.
constexpr uint8_t kRed = 4;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kDarkGrey = 8;
constexpr uint8_t kLightRed = 12;
constexpr uint8_t kWhite = 15;

// A colour that starts at a column (counted from 1).
struct ColourBand {
  size_t firstColumn;
  uint8_t colour;
};
constexpr ColourBand kCreditBands[] = {{1, kWhite}, {4, kLightGrey}, {9, kDarkGrey}};
constexpr ColourBand kClosingBands[] = {{1, kWhite}, {7, kLightRed}, {21, kRed}};

// The program sets no paper colour: text stays on black.
void SetTextColour(uint8_t colour) { platform::ConsoleSetAttribute(colour); }

// The row's text, then character 0 (a blank cell) up to the 60th cell.
std::string PaddedRow(std::string_view text) {
  std::string row(text.substr(0, kRowCells));
  row.resize(kRowCells, '\0');
  return row;
}

template <size_t N>
void WriteRow(std::string_view text, const ColourBand (&bands)[N]) {
  const std::string row = PaddedRow(text);
  for (size_t i = 0; i < N; ++i) {
    const size_t from = bands[i].firstColumn - 1;
    const size_t to = i + 1 < N ? bands[i + 1].firstColumn - 1 : kRowCells;
    SetTextColour(bands[i].colour);
    platform::ConsoleWrite(std::string_view(row).substr(from, to - from));
  }
  platform::ConsoleWriteLine("");
}

}  // namespace

void ShowExitScreen() {
  const std::string rows[] = {
      " Zelto : [issue#3] - October`97  " + std::string(kMakersCredit),
      std::string(42, '~') + " ",
      "  Code: " + std::string(kCodeAuthor),
      "  Graphics: " + std::string(kGraphicsArtist),
      // The issue has one composer, who wrote both tunes.
      "  Music: " + std::string(kComposer) + " ",
  };
  platform::ConsoleClear();
  for (const std::string& row : rows) WriteRow(row, kCreditBands);
  platform::ConsoleWriteLine("");
  WriteRow("  Thanx to all writers... Watch out for ZLT#4 ! ", kClosingBands);
}

}  // namespace app
