// The text viewer: how it feeds a text to the terminal, how the glide moves,
// and whole visits on the virtual clock, from the graphics screen to the
// text screen and back.
#include "textmode/ansi_viewer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "gfx/palette.h"
#include "scratch_dir.h"
#include "screen_visit_fixture.h"
#include "text_screen_fixture.h"
#include "textmode/ansi_terminal.h"

namespace {

using platform::DisplayMode;
using textmode::AnsiTerminal;

std::string Csi(const std::string& rest) { return "\x1b[" + rest; }

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(ZELTO_ANSI_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A text of `rows` numbered rows in changing colours, each ended by CR LF.
std::vector<uint8_t> NumberedRows(int rows) {
  std::string text;
  for (int r = 1; r <= rows; ++r) text += Csi(std::to_string(31 + r % 7) + "m") + "row " + std::to_string(r) + "\r\n";
  return Bytes(text);
}

class RenderTest : public TextScreenTest {
 protected:
  static void Render(const std::vector<uint8_t>& text) {
    textmode::RenderAnsiText(text.data(), static_cast<uint16_t>(text.size()));
  }
};

TEST_F(RenderTest, FormFeedsNeverReachTheTerminal) {
  Render(
      Bytes("AB\x0c"
            "CD"));
  EXPECT_EQ(CharAt(3, 1), 'C');
  EXPECT_EQ(AnsiTerminal.cursorColumn, 5);
}

TEST_F(RenderTest, APieceKeepsAt255CharactersUpToItsEnd) {
  // 300 letters and the space that ends their piece: 255 are kept.
  Render(Bytes(std::string(300, 'x') + " Y"));
  EXPECT_EQ(CharAt(15, 4), 'x');  // the 255th
  EXPECT_EQ(CharAt(16, 4), 'Y');
}

TEST_F(RenderTest, TheLastPieceEndsAtTheLength) {
  const std::vector<uint8_t> text = Bytes("ab cd!efgh");
  textmode::RenderAnsiText(text.data(), 8);
  EXPECT_EQ(CharAt(8, 1), 'f');
  EXPECT_EQ(CharAt(9, 1), ' ');
}

TEST_F(RenderTest, FeedingStopsOnceRow255IsReached) {
  Render(NumberedRows(300));
  EXPECT_EQ(AnsiTerminal.maxRow, 255);
  EXPECT_EQ(CharAt(5, 204), '2');  // "row 204", the last row kept
  EXPECT_EQ(CharAt(7, 204), '4');
}

TEST_F(RenderTest, RealArtHabitsLandWhereTheyShould) {
  // Clear, a full-width coloured bar, a status line drawn at row 25 between
  // ESC[s and ESC[u, moves far past every edge, rendition lists, a private
  // mode sequence.
  Render(Fixture("edges.ans"));
  struct Expect {
    uint16_t column, row;
    uint8_t character, attribute;
  };
  const Expect cells[] = {
      {1, 1, 'M', 0x1F},  {8, 1, ' ', 0x1F},  {80, 1, ' ', 0x1F}, {4, 2, 't', 0x07},  {5, 2, 'r', 0x07},
      {1, 25, 'z', 0x07}, {2, 25, 't', 0x70}, {6, 25, 's', 0x70}, {7, 25, ' ', 0x07}, {1, 3, 'b', 0x8A},
      {5, 3, 'k', 0x8A},  {1, 4, ' ', 0x07},  {1, 5, 'e', 0x07},  {3, 5, 'd', 0x07},
  };
  for (const Expect& e : cells) {
    EXPECT_EQ(CharAt(e.column, e.row), e.character) << e.column << "," << e.row;
    EXPECT_EQ(AttrAt(e.column, e.row), e.attribute) << e.column << "," << e.row;
  }
  EXPECT_EQ(AnsiTerminal.maxRow, 25);
}

// --------------------------------------------------------------- the glide

textmode::FrameKey Extended(uint8_t scan) { return {true, 0, scan}; }
textmode::FrameKey Character(uint8_t c) { return {true, c, 0}; }
constexpr textmode::FrameKey kNoKey{};
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kEnd = 79, kDown = 80, kPgDn = 81;

// Frames after one key until the glide stops: the distance covered.
int32_t GlideDistance(textmode::TextScroll scroll, const textmode::FrameKey& key, uint16_t maxRow) {
  const int32_t start = scroll.position;
  textmode::StepTextScroll(scroll, key, maxRow);
  while (scroll.velocity != 0) textmode::StepTextScroll(scroll, kNoKey, maxRow);
  return scroll.position - start;
}

TEST(TextScroll, OneKeyGlidesAndSlowsByOneEveryThirdFrame) {
  struct Case {
    textmode::FrameKey key;
    int32_t position;
    uint8_t frameCounter;
    int32_t distance;
  };
  const Case cases[] = {
      {Extended(kDown), 0, 0, 18},     {Extended(kDown), 0, 2, 12},    {Extended(kUp), 400, 0, -18},
      {Extended(kPgDn), 0, 0, 408},    {Extended(kPgDn), 0, 2, 376},   {Extended(kPgUp), 1000, 0, -408},
      {Extended(kPgUp), 161, 0, -161}, {Extended(kPgUp), 160, 0, -63}, {Extended(kPgDn), 2719, 0, 81},
      {Extended(kPgDn), 2720, 0, 63},
  };
  for (const Case& c : cases) {
    textmode::TextScroll scroll{c.position, 0, c.frameCounter};
    EXPECT_EQ(GlideDistance(scroll, c.key, 200), c.distance)
        << "scan " << int(c.key.scanCode) << " from " << c.position << " counter " << int(c.frameCounter);
  }
}

TEST(TextScroll, PgDnIsLargeNearTheBottomOfTextsOf26To29Rows) {
  textmode::TextScroll scroll{40, 0, 0};
  textmode::StepTextScroll(scroll, Extended(kPgDn), 28);
  EXPECT_EQ(scroll.position, 48);  // held at the bottom, (28 - 25) * 16
  EXPECT_EQ(scroll.velocity, 0);
  textmode::TextScroll far{0, 0, 0};
  textmode::StepTextScroll(far, Extended(kPgDn), 28);
  EXPECT_EQ(far.position, 16);
}

TEST(TextScroll, HomeEndAndEnterStopTheGlide) {
  textmode::TextScroll scroll{500, 40, 1};
  textmode::StepTextScroll(scroll, Extended(kEnd), 100);
  EXPECT_EQ(scroll.position, 75 * 16);
  EXPECT_EQ(scroll.velocity, 0);
  scroll.velocity = -40;
  textmode::StepTextScroll(scroll, Extended(kHome), 100);
  EXPECT_EQ(scroll.position, 0);
  EXPECT_EQ(scroll.velocity, 0);
  scroll = {500, 40, 0};
  textmode::StepTextScroll(scroll, Character(13), 100);
  EXPECT_EQ(scroll.position, 500);
  EXPECT_EQ(scroll.velocity, 0);
  // Keys the table does not name change nothing.
  scroll = {500, 5, 0};
  textmode::StepTextScroll(scroll, Character('x'), 100);
  textmode::StepTextScroll(scroll, Extended(75), 100);
  EXPECT_EQ(scroll.position, 510);
  EXPECT_TRUE(textmode::StepTextScroll(scroll, Character(27), 100));
}

TEST(TextScroll, VelocityIsHeldAtItsEightBitLimits) {
  for (uint8_t scan : {kPgDn, kPgUp}) {
    textmode::TextScroll scroll{30000, 0, 1};
    const int sign = scan == kPgDn ? 1 : -1;
    for (int frame = 0; frame < 12; ++frame) {
      textmode::StepTextScroll(scroll, Extended(scan), 4000);
      scroll.position = 30000;  // far from both ends
      ASSERT_GT(sign * scroll.velocity, 0) << "frame " << frame << ": no wrap to the other sign";
    }
    EXPECT_GE(sign * scroll.velocity, 126);
  }
}

TEST(TextScroll, ThePositionStaysBetweenTopAndBottom) {
  textmode::TextScroll scroll{10, -50, 0};
  textmode::StepTextScroll(scroll, kNoKey, 100);
  EXPECT_EQ(scroll.position, 0);
  EXPECT_EQ(scroll.velocity, 0);
  scroll = {1190, 50, 0};
  textmode::StepTextScroll(scroll, kNoKey, 100);
  EXPECT_EQ(scroll.position, 1200);
  EXPECT_EQ(scroll.velocity, 0);
}

// ------------------------------------------------------------ whole visits

class AnsiViewerTest : public ScreenVisitTest {
 protected:
  void Show(const std::vector<uint8_t>& text) {
    textmode::ShowAnsiText(text.data(), static_cast<uint16_t>(text.size()));
  }
  // The scroll positions shown, in scan lines, frame by frame in text mode.
  std::vector<int> ShownPositions() const {
    std::vector<int> positions;
    for (const ShownFrame& f : FramesIn(DisplayMode::Text80x25))
      positions.push_back(f.startAddress / 80 * 16 + f.rowScan);
    return positions;
  }
};

// Fades take 64 frames each; the text is on screen, faded in, by frame 140.
constexpr const char* kSettle = "wait 150\n";

TEST_F(AnsiViewerTest, EndHomeAndPgDnMoveTheWindowBySingleScanLines) {
  const std::vector<uint8_t> text = NumberedRows(60);  // maxRow 61: the last CR LF opens row 61
  Script(200, 200, std::string(kSettle) + "key End\nwait 5\nkey Home\nwait 5\nkey PgDn\nwait 80\nkey Esc\nwait 300\n");
  Show(text);
  const std::vector<int> shown = ShownPositions();
  ASSERT_GT(shown.size(), 200u);
  // End: the last 25 rows exactly, start address (61 - 25) * 80, row scan 0.
  const int bottom = (61 - 25) * 16;
  int atBottom = 0;
  for (int p : shown) {
    EXPECT_LE(p, bottom);
    atBottom += p == bottom;
  }
  EXPECT_GE(atBottom, 4);
  bool sawOddScanLine = false;
  for (size_t i = 1; i < shown.size(); ++i) {
    if (shown[i - 1] == bottom && shown[i] != bottom) {
      EXPECT_EQ(shown[i], 0) << "Home jumps at once";
    } else if (shown[i] > shown[i - 1] && shown[i] != bottom) {
      EXPECT_LE(shown[i] - shown[i - 1], 16) << "PgDn glides at most 16 scan lines a frame";
    }
    sawOddScanLine |= shown[i] % 2 == 1;
  }
  EXPECT_TRUE(sawOddScanLine) << "the glide passes through single scan lines";
  // PgDn from the top glides 376..408 scan lines and rests there until Esc.
  const int rest = shown[shown.size() - 70];
  EXPECT_GE(rest, 376);
  EXPECT_LE(rest, 408);
  // The fade out runs at that place, then the display is set back to 0.
  EXPECT_EQ(shown.back(), 0);
  EXPECT_TRUE(FramesIn(DisplayMode::Text80x25).back().Black());
  EXPECT_EQ(platform::machine.crtcStartAddress, 0);
  ExpectGraphicsScreenBack();
}

TEST_F(AnsiViewerTest, TheTextIsBuiltInTheDarkAndTheGraphicsScreenFadesBack) {
  Script(200, 200, std::string(kSettle) + "key Esc\nwait 300\n");
  bool firstTextFrameSeen = false;
  bool builtBeforeShown = false;
  host->onFrame = [&, record = host->onFrame] {
    record();
    if (!firstTextFrameSeen && platform::machine.mode == DisplayMode::Text80x25) {
      firstTextFrameSeen = true;
      // The first frame in text mode shows the fade-in's first step at most.
      const auto& dac = frames.back().dac;
      builtBeforeShown =
          platform::TextMemory()[0] == 'r' && std::all_of(dac.begin(), dac.end(), [](uint8_t c) { return c <= 1; });
    }
  };
  Show(NumberedRows(40));
  gfx::WaitRetrace();  // the frame after the last step of the fade-in
  EXPECT_TRUE(builtBeforeShown);
  const std::vector<ShownFrame> text = FramesIn(DisplayMode::Text80x25);
  std::array<uint8_t, 768> textColours{};
  platform::LoadDefaultTextPalette(textColours);
  int fullFrames = 0;
  for (const ShownFrame& f : text) fullFrames += f.dac == textColours;
  EXPECT_GE(fullFrames, 5) << "the text is shown in the text-mode colours";
  EXPECT_EQ(platform::machine.cursorStart, 0x20) << "the text cursor is off";
  // Back in 640x480 from black, one step a frame up to the list's palette:
  // frame k of the fade shows every component at min(k, its own).
  size_t lastText = 0;
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].mode == DisplayMode::Text80x25) lastText = i;
  EXPECT_TRUE(frames[lastText].Black()) << "the text fades out completely";
  ASSERT_GE(frames.size(), lastText + 65);
  for (size_t k = 1; k <= 64; ++k)
    for (size_t c = 0; c < 768; ++c)
      ASSERT_EQ(frames[lastText + k].dac[c], std::min<uint8_t>(static_cast<uint8_t>(k), dacBefore[c]))
          << "fade step " << k << ", component " << c;
  ExpectGraphicsScreenBack();
  EXPECT_FALSE(PointerShown());
}

TEST_F(AnsiViewerTest, AShortTextDoesNotScrollAndOneWaitingKeyIsDropped) {
  Script(
      200, 200,
      std::string(kSettle) + "key End\nwait 3\nkey PgDn\nwait 3\nkey Down\nwait 3\nkeydown Esc\ntype xy\nwait 300\n");
  Show(Fixture("edges.ans"));
  for (int p : ShownPositions()) ASSERT_EQ(p, 0);
  ASSERT_EQ(platform::machine.keyBuffer.size(), 1u);
  EXPECT_EQ(platform::machine.keyBuffer.front().character, 'y');
  ExpectGraphicsScreenBack();
}

TEST_F(AnsiViewerTest, ATextOf255RowsOrMoreEndsOnRows231To255) {
  Script(200, 200, std::string(kSettle) + "key End\nwait 5\nkey Esc\nwait 300\n");
  Show(NumberedRows(400));
  EXPECT_EQ(AnsiTerminal.maxRow, 255);
  const std::vector<int> shown = ShownPositions();
  EXPECT_NE(std::find(shown.begin(), shown.end(), (255 - 25) * 16), shown.end());
  ExpectGraphicsScreenBack();
}

// Shots and dumps during a PgDn glide: each is what the display shows at
// that retrace, the frame of the last retrace end, so the positions step
// forward evenly (never back, each step no longer than the one before, as
// the glide slows) and every shot is the frame its dump's registers give.
TEST_F(AnsiViewerTest, ShotsAndDumpsDuringAGlideShowTheFrameOnTheDisplay) {
  const test_support::EnteredScratchDir scratch;
  constexpr int kShots = 40;
  std::string script = std::string(kSettle) + "key PgDn\n";
  for (int k = 0; k < kShots; ++k)
    script += "shot g" + std::to_string(k) + ".png\ndump g" + std::to_string(k) + ".dmp\nwait 1\n";
  Script(200, 200, script + "key Esc\nwait 300\n");
  Show(NumberedRows(60));
  const std::vector<int> shown = ShownPositions();
  const std::array<uint8_t, 4096> font = platform::textModeFont;

  std::vector<int> positions;
  for (int k = 0; k < kShots; ++k) {
    SCOPED_TRACE("shot " + std::to_string(k));
    const std::string name = "g" + std::to_string(k);
    std::ifstream in(name + ".dmp", std::ios::binary);
    const std::vector<uint8_t> dump{std::istreambuf_iterator<char>(in), {}};
    constexpr size_t kText = 9 + platform::kTextMemoryBytes;
    ASSERT_EQ(dump.size(), kText + 3 + 768);
    ASSERT_EQ(dump[8], 0) << "a dump of text mode";
    const auto start = static_cast<uint16_t>(dump[kText] | dump[kText + 1] << 8);
    const uint8_t rowScan = dump[kText + 2];
    positions.push_back(start / 80 * 16 + rowScan);
    EXPECT_NE(std::find(shown.begin(), shown.end(), positions.back()), shown.end()) << "a position the display showed";

    // The frame those registers give, composed and written as a shot is.
    platform::Machine& m = platform::machine;
    m.mode = DisplayMode::Text80x25;
    std::copy(dump.begin() + 9, dump.begin() + kText, m.textMemory.begin());
    m.displayedStartAddress = start;
    m.shownRowScan = rowScan;
    std::copy(dump.begin() + kText + 3, dump.end(), m.shownDac.begin());
    platform::textModeFont = font;
    platform::Frame frame;
    platform::ComposeFrame(frame);
    ASSERT_TRUE(platform::WritePng(name + "-expected.png", frame));
    std::ifstream shot(name + ".png", std::ios::binary), expected(name + "-expected.png", std::ios::binary);
    EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(shot), {}, std::istreambuf_iterator<char>(expected), {}))
        << "the shot is the frame of its dump's registers";
  }
  ASSERT_GT(positions.back(), positions.front()) << "the shots fall in the glide";
  bool moving = false;
  for (size_t i = 1; i < positions.size(); ++i) {
    EXPECT_GE(positions[i], positions[i - 1]) << "at shot " << i;
    if (moving) {
      EXPECT_LE(positions[i] - positions[i - 1], positions[i - 1] - positions[i - 2]) << "at shot " << i;
    }
    moving = moving || positions[i] > positions[i - 1];
  }
}

}  // namespace
