#include "sound/setup_dialog.h"

#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/fonts.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/run_error.h"
#include "sound/setup_screen.h"
#include "sound/sound_config.h"

namespace sound {

namespace {

constexpr uint32_t kMeltBytes = 63360;  // rows 1 to 198
constexpr int kMeltSteps = 15;
constexpr uint16_t kPromptX = 120;

// The dialog's state: the seven fields start at 0, so a question never
// asked or answered with another key leaves its field 0 in the file.
SoundConfig setup{};
bool aborted = false;

// A line of a screen: its text padded with blanks to `length`, which sets
// how long its scrolling lasts.
struct ScreenLine {
  uint16_t y;
  std::string text;
  size_t length;
};

void ShowLines(const std::vector<ScreenLine>& lines) {
  for (const ScreenLine& line : lines) {
    std::string padded = line.text;
    if (padded.size() < line.length) padded.resize(line.length, ' ');
    ScrollText(line.y, 1, padded);
  }
}

std::string Tildes(size_t count) { return std::string(count, '~'); }

constexpr std::string_view kPrompt = " Your Choice: [ ]";

struct CardChoice {
  uint16_t deviceNumber;
  uint16_t cardType;
};
// Keys "1" to "7".
constexpr CardChoice kCardChoices[] = {
    {kDeviceSoundBlaster, 4},     {kDeviceSoundBlaster, 5},     {kDeviceSoundBlaster, 1},
    {kDeviceGravisUltraSound, 1}, {kDeviceProAudioSpectrum, 1}, {kDeviceWindowsSoundSystem, 1},
    {kDeviceNoSound, 1},
};

uint8_t AskCard() {
  ShowLines({
      {1, "Please select your sound card:", 31},
      {16, Tildes(28), 28},
      {32, "1) Sound Blaster Pro (stereo)", 30},
      {48, "2) Sound Blaster 16 (stereo)", 29},
      {64, "3) Sound Blaster (mono)", 29},
      {80, "4) Gravis UltraSound", 29},
      {96, "5) Pro Audio Spectrum", 29},
      {112, "6) Windows Sound System", 29},
      {128, "7) No Sound", 29},
      {160, std::string(kPrompt), 29},
  });
  const uint8_t key = ReadChoice(kPromptX, 160);
  if (key >= '1' && key < '1' + std::size(kCardChoices)) {
    setup.deviceNumber = kCardChoices[key - '1'].deviceNumber;
    setup.cardType = kCardChoices[key - '1'].cardType;
  }
  return key;
}

// One of the later questions: a title, a row of tildes, the numbered
// choices 32 pixels down in steps of 16, the prompt. A digit key from "1"
// picks the value of its line; any other key leaves the field as it was.
struct Question {
  std::string_view title;
  size_t tildes;
  std::span<const std::string_view> labels;  // without the "1) "
  std::span<const uint16_t> values;
  uint16_t promptY;
};

uint8_t Ask(const Question& question, uint16_t& field) {
  std::vector<ScreenLine> lines = {{1, std::string(question.title), 28}, {16, Tildes(question.tildes), 28}};
  for (size_t i = 0; i < question.labels.size(); ++i)
    lines.push_back(
        {static_cast<uint16_t>(32 + 16 * i), std::to_string(i + 1) + ") " + std::string(question.labels[i]), 29});
  lines.push_back({question.promptY, std::string(kPrompt), 28});
  ShowLines(lines);
  const uint8_t key = ReadChoice(kPromptX, question.promptY);
  if (key >= '1' && key < '1' + question.values.size()) field = question.values[key - '1'];
  return key;
}

constexpr std::string_view kProAudioPortLabels[] = {"388h", "384h", "38Ch", "288h"};
constexpr uint16_t kProAudioPorts[] = {0x388, 0x384, 0x38C, 0x288};
constexpr std::string_view kWindowsSoundPortLabels[] = {"530h", "604h", "E80h", "F40h"};
constexpr uint16_t kWindowsSoundPorts[] = {0x530, 0x604, 0xE80, 0xF40};
// Sound Blaster and Gravis UltraSound, and a card never chosen.
constexpr std::string_view kCommonPortLabels[] = {"210h", "220h", "230h", "240h"};
constexpr uint16_t kCommonPorts[] = {0x210, 0x220, 0x230, 0x240};

constexpr std::string_view kIrqLabels[] = {"3", "5", "7", "9", "10"};
constexpr uint16_t kIrqs[] = {3, 5, 7, 9, 10};
constexpr std::string_view kDmaLabels[] = {"0", "1", "3", "5"};
constexpr uint16_t kDmas[] = {0, 1, 3, 5};
constexpr std::string_view kRateLabels[] = {"8000 Hz", "11025 Hz", "22050 Hz", "44100 Hz"};
constexpr uint16_t kRates[] = {8000, 11025, 22050, 44100};

Question PortQuestion() {
  Question question{"Please select a port:", 20, kCommonPortLabels, kCommonPorts, 112};
  if (setup.deviceNumber == kDeviceProAudioSpectrum) {
    question.labels = kProAudioPortLabels;
    question.values = kProAudioPorts;
  } else if (setup.deviceNumber == kDeviceWindowsSoundSystem) {
    question.labels = kWindowsSoundPortLabels;
    question.values = kWindowsSoundPorts;
  }
  return question;
}

// Asks the questions in their fixed order; returns when the dialog has
// reached its end, with `aborted` set by Esc.
void AskQuestions() {
  const uint8_t card = AskCard();
  if (setup.deviceNumber == kDeviceNoSound) return;
  if (card == platform::scan::kEscCharacter) {
    aborted = true;
    return;
  }
  // Gravis UltraSound needs only its port: IRQ, DMA and rate stay 0.
  const bool portOnly = setup.deviceNumber == kDeviceGravisUltraSound;
  const struct {
    Question question;
    uint16_t& field;
  } later[] = {
      {PortQuestion(), setup.port},
      {{"Please select IRQ number:", 23, kIrqLabels, kIrqs, 128}, setup.irq},
      {{"Please select DMA channel:", 23, kDmaLabels, kDmas, 112}, setup.dma},
      {{"Please select mixing rate:", 25, kRateLabels, kRates, 112}, setup.mixRate},
  };
  for (const auto& [question, field] : std::span(later).first(portOnly ? 1 : std::size(later))) {
    MeltScreen(kMeltBytes);
    if (Ask(question, field) == platform::scan::kEscCharacter) {
      aborted = true;
      return;
    }
  }
}

void ShowThenWaitForRetrace() {
  VgaCopyScreen(EffectLayer, VgaScreen());
  VgaWaitRetrace(kRetraceBit);
}

void BlurAway(uint32_t byteCount) {
  for (int step = 0; step < kMeltSteps; ++step) {
    VgaBlur(kVgaWidth, byteCount, EffectLayer);
    ShowThenWaitForRetrace();
  }
}

void EndAborted() {
  for (int n = 1; n < 256; ++n) VgaSetDacEntry(static_cast<uint8_t>(n), static_cast<uint8_t>(n / 2), 0, 0);
  MeltScreen(kMeltBytes);
  VgaFillScreen(EffectLayer, 0);
  // Each pass blurs the earlier copies once more.
  for (uint16_t y : {10, 50, 90}) {
    VgaDrawText(80, y, kSetupTextColour, 2, 2, ".Aborted.", gfx::SetupFont, EffectLayer);
    VgaBlur(3200, 60480, EffectLayer);  // rows 10 to 198
    ShowThenWaitForRetrace();
    platform::WaitMilliseconds(200);
  }
  BlurAway(63040);  // rows 1 to 197
  VgaFillScreen(VgaScreen(), 0);
}

void EndComplete() {
  WriteSoundConfig();
  for (int n = 1; n < 256; ++n)
    VgaSetDacEntry(static_cast<uint8_t>(n), static_cast<uint8_t>(n % 64), 0, static_cast<uint8_t>(n % 64));
  MeltScreen(kMeltBytes);
  VgaFillScreen(EffectLayer, 0);
  VgaDrawText(70, 80, kSetupTextColour, 1, 2, "INSTALLATION  COMPLETE", gfx::SetupFont, EffectLayer);
  VgaBlur(25600, 10240, EffectLayer);  // rows 80 to 111
  VgaCopyScreen(EffectLayer, VgaScreen());
  platform::WaitMilliseconds(1000);
  BlurAway(kMeltBytes);
}

}  // namespace

void SoundSetupDialog() {
  setup = SoundConfig{};
  aborted = false;
  TextLayer = new (std::nothrow) uint8_t[kVgaBufferBytes];
  if (!TextLayer) platform::RunError(platform::dos_error::kHeapOverflow);
  AllocEffectLayer();
  VgaSetMode(kMode13h);
  VgaFillScreen(TextLayer, 0);
  // Four yellow ramps; entry 0 black.
  for (int n = 0; n < 256; ++n)
    VgaSetDacEntry(static_cast<uint8_t>(n), static_cast<uint8_t>(n % 64), static_cast<uint8_t>(n % 64), 0);

  AskQuestions();
  if (aborted)
    EndAborted();
  else
    EndComplete();

  FreeEffectLayer();
  delete[] TextLayer;
  TextLayer = nullptr;
}

uint8_t ReadChoice(uint16_t x, uint16_t y) {
  uint8_t* screen = VgaScreen();
  VgaDrawText(x, y, kSetupTextColour, 1, 1, "?", gfx::SetupFont, screen);
  for (uint16_t row = y; row < y + 16; ++row) VgaBlur(kVgaWidth * row + x + 1, 8, screen);
  uint8_t cell[16][8];
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 8; ++column) cell[row][column] = VgaGetPixel(x + 1 + column, y + row, screen);
  const auto paintCell = [&](bool lit) {
    for (int row = 0; row < 16; ++row)
      for (int column = 0; column < 8; ++column)
        VgaPutPixel(x + 1 + column, y + row, lit ? cell[row][column] : 0, screen);
  };
  do {
    paintCell(true);
    VgaWaitRetrace(kRetraceBit);
    platform::WaitMilliseconds(300);
    paintCell(false);
    VgaWaitRetrace(kRetraceBit);
    platform::WaitMilliseconds(300);
  } while (!platform::KeyWaiting());
  return platform::TakeKey();
}

void WriteSoundConfig() {
  setup.outputMode = kOutput8BitStereo;
  platform::files::Handle handle;
  platform::StopOnDosError(platform::files::Create(kConfigWriteName, handle));
  const uint16_t words[] = {setup.deviceNumber, setup.cardType, setup.port,      setup.irq,
                            setup.dma,          setup.mixRate,  setup.outputMode};
  for (uint16_t word : words) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)};
    uint32_t done = 0;
    platform::StopOnDosError(platform::files::Write(handle, bytes, 2, done));
    if (done != 2) platform::RunError(platform::dos_error::kDiskWrite);
  }
  platform::StopOnDosError(platform::files::Close(handle));
}

void MeltScreen(uint32_t byteCount) {
  VgaCopyScreen(VgaScreen(), EffectLayer);
  BlurAway(byteCount);
  VgaFillScreen(VgaScreen(), 0);
}

}  // namespace sound
