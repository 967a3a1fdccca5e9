// The sound setup dialog from keys to the configuration file's bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/hosts/hosts.h"
#include "platform/machine/machine.h"
#include "scratch_dir.h"
#include "sound/setup_dialog.h"
#include "sound/setup_screen.h"

namespace {

namespace fs = std::filesystem;

constexpr platform::Keystroke kEsc{27, 1};
constexpr platform::Keystroke kRight{0, 77};  // extended: 0, then scan code 77 ('M')

// The scan code can stay 0: only a key whose character is 0 hands it over as a second read, so a
// digit answers exactly one screen.
platform::Keystroke Digit(char c) { return {static_cast<uint8_t>(c), 0}; }

using test_support::Words;

// Each test runs in a directory of its own on a fresh machine.
class SetupDialogTest : public test_support::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    platform::host = platform::MakeHeadlessHost();
    platform::ResetMachine();
  }
  void TearDown() override {
    platform::host.reset();
    ScratchDir::TearDown();
  }
  // Queues the whole answer sequence before the dialog starts, so the keys must stand in the order
  // in which the screens ask.
  static void Press(const std::vector<platform::Keystroke>& keys) {
    for (const platform::Keystroke& key : keys) platform::PushKeystroke(key);
  }
  std::set<std::string> Entries() const { return test_support::Listing(path()); }
  static std::array<uint8_t, 3> DacEntry(uint8_t index) {
    std::array<uint8_t, 3> rgb;
    platform::ReadDac(index, rgb[0], rgb[1], rgb[2]);
    return rgb;
  }
};

struct KeyCase {
  const char* name;
  std::vector<platform::Keystroke> keys;
  std::optional<std::vector<uint8_t>> file;  // nothing: no file written
  size_t keysLeft = 0;                       // keystrokes the dialog did not read
};

TEST_F(SetupDialogTest, KeysMakeTheFile) {
  // The expected words are device number, card type, port, IRQ, DMA, mixing rate and output mode.
  // Keys 4 and 2 give device 0, card type 1 and port 0x220, with zeros for the three questions
  // that are skipped.
  const std::vector<KeyCase> cases = {
      {"no sound at once", {Digit('7')}, Words({4, 1, 0, 0, 0, 0, 6})},
      {"gravis skips irq dma rate", {Digit('4'), Digit('2')}, Words({0, 1, 0x220, 0, 0, 0, 6})},
      {"sound blaster pro all questions",
       {Digit('1'), Digit('2'), Digit('2'), Digit('3'), Digit('4')},
       Words({3, 4, 0x220, 5, 3, 44100, 6})},
      {"pro audio ports",
       {Digit('5'), Digit('1'), Digit('5'), Digit('4'), Digit('1')},
       Words({1, 1, 0x388, 10, 5, 8000, 6})},
      {"windows sound ports",
       {Digit('6'), Digit('4'), Digit('9'), Digit('1'), Digit('2')},
       Words({2, 1, 0xF40, 0, 0, 11025, 6})},
      {"other key is gravis with card type 0", {Digit('x'), Digit('3')}, Words({0, 0, 0x230, 0, 0, 0, 6})},
      // The extended key's 0 answers the card screen, its scan code the port
      // screen; the "2" after it is never read.
      {"extended key answers two screens", {kRight, Digit('2')}, Words({0, 0, 0, 0, 0, 0, 6}), 1},
      {"esc on the card screen", {kEsc}, std::nullopt},
      {"esc on the mixing rate screen", {Digit('2'), Digit('1'), Digit('1'), Digit('1'), kEsc}, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The Esc cases expect an empty directory, so the file of the case before must go. Removing a
    // file that does not exist is no error.
    fs::remove("ZELTO#3.CFG");
    platform::ResetMachine();
    Press(c.keys);
    sound::SoundSetupDialog();
    EXPECT_EQ(platform::CurrentDisplayMode(), platform::DisplayMode::Mode13h);
    EXPECT_EQ(sound::TextLayer, nullptr);
    EXPECT_EQ(sound::EffectLayer, nullptr);
    // Draining the queue counts what the dialog left: after the extended key has answered both
    // screens, the digit 2 remains and the count is 1.
    size_t left = 0;
    while (platform::KeyWaiting()) {
      platform::TakeKey();
      ++left;
    }
    EXPECT_EQ(left, c.keysLeft);
    if (c.file) {
      EXPECT_EQ(test_support::ReadFile("ZELTO#3.CFG"), *c.file);
      EXPECT_EQ(DacEntry(60), (std::array<uint8_t, 3>{60, 0, 60}));  // the magenta ending
    } else {
      // Checking the whole directory also catches a file written under another name or in another
      // case.
      EXPECT_TRUE(Entries().empty());
      EXPECT_EQ(DacEntry(60), (std::array<uint8_t, 3>{30, 0, 0}));  // the red ending
    }
  }
}

TEST_F(SetupDialogTest, EscOnTheThirdScreenKeepsAnExistingFileByteForByte) {
  // The zero, 0xFF and newline bytes would show up a copy that was cut short or rewritten as text.
  const std::vector<uint8_t> old = {'k', 'e', 'e', 'p', 0, 0xFF, '\n'};
  test_support::WriteFile("zelto#3.cfg", old);
  Press({Digit('1'), Digit('3'), kEsc});
  sound::SoundSetupDialog();
  // On a case-sensitive file system a second, upper-case file would appear here beside the old
  // one.
  EXPECT_EQ(Entries(), std::set<std::string>{"zelto#3.cfg"});
  EXPECT_EQ(test_support::ReadFile("zelto#3.cfg"), old);
}

TEST_F(SetupDialogTest, AnExistingFileOfAnyCaseIsReplacedNotDuplicated) {
  for (const char* existing : {"zelto#3.cfg", "Zelto#3.Cfg", "ZELTO#3.CFG"}) {
    SCOPED_TRACE(existing);
    // Entries returns a set of its own, so deleting files does not disturb the loop over it.
    for (const std::string& name : Entries()) fs::remove(name);
    // The new file has 14 bytes; if the 40 old ones were overwritten without truncation, 26 bytes
    // of 0xAA would remain at the end.
    test_support::WriteFile(existing, std::vector<uint8_t>(40, 0xAA));  // longer than the new file
    platform::ResetMachine();
    Press({Digit('7')});
    sound::SoundSetupDialog();
    EXPECT_EQ(Entries(), std::set<std::string>{existing});
    EXPECT_EQ(test_support::ReadFile(existing), Words({4, 1, 0, 0, 0, 0, 6}));
  }
}

TEST_F(SetupDialogTest, ThePromptBlinksOnceAtLeastAndLeavesItsCellBlank) {
  sound::VgaSetMode(sound::kMode13h);
  uint8_t* screen = sound::VgaScreen();
  // The key is already waiting when ReadChoice starts, so the time measured below is the blink's
  // own and not a wait for input.
  Press({Digit('3')});
  const platform::Nanos start = platform::machine.now;
  EXPECT_EQ(sound::ReadChoice(120, 160), '3');
  EXPECT_GE(platform::machine.now - start, 600'000'000);  // lit and dark 300 ms each
  for (int y = 160; y < 176; ++y)
    for (int x = 121; x <= 128; ++x) ASSERT_EQ(sound::VgaGetPixel(x, y, screen), 0) << x << "," << y;
}

TEST_F(SetupDialogTest, AFileThatCannotBeCreatedIsTheRunTimeErrorStop) {
  // A directory where the file should go: DOS answers "access denied".
  fs::create_directory("zelto#3.cfg");
  Press({Digit('7')});
  // The death test runs the dialog in a child process, because the stop ends the program. The
  // child works in the same directory, so the checks below see what it left on disk.
  EXPECT_EXIT(sound::SoundSetupDialog(), ::testing::ExitedWithCode(5), "");
  EXPECT_EQ(Entries(), std::set<std::string>{"zelto#3.cfg"});
  EXPECT_TRUE(fs::is_empty("zelto#3.cfg"));
}

}  // namespace
