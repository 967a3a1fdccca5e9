// What the article viewer costs the processor, beside the 16.7 ms a frame
// lasts at 59.94 Hz: opening (and closing) the longest text of the issue,
// 371 lines, and turning one of its pages. The viewer runs as the program
// runs it, on the headless machine's virtual clock, where a retrace wait
// only moves the clock: what is measured is the drawing, the saving and
// restoring of screens and the polling, not the 42 retraces of the two
// flashes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gfx/frame_buffer.h"
#include "gfx/mouse.h"
#include "gfx/screen_store.h"
#include "platform/embed.h"
#include "reader/reading_screens.h"
#include "state/program_state.h"

namespace {

constexpr double kFramePeriodMs = 1000.0 / 59.94;
constexpr uint16_t kLines = 371;
constexpr int kPages = 31;

// Presses Right once every 60 frames for the pages forward, then Left as
// often, then holds Esc.
struct TurningHost final : platform::Host {
  int frame = 0;
  int turnsLeft = 0;
  uint8_t scanCode = 0;  // the key down
  bool RealTime() const override { return false; }
  platform::Nanos Clock() override { return platform::MachineTime(); }
  void SleepUntil(platform::Nanos) override {}
  void PumpEvents() override {}
  void Present() override {
    ++frame;
    if (turnsLeft == 0) {
      platform::SetPort60(1);
      return;
    }
    if (frame % 60 == 0) {
      scanCode = turnsLeft > kPages - 1 ? 77 : 75;
      platform::SetPort60(scanCode);
      platform::PushKeystroke({0, scanCode});
      --turnsLeft;
    } else if (frame % 60 == 1) {
      platform::SetPort60(static_cast<uint8_t>(scanCode | 0x80));
    }
  }
  void StartTone(uint16_t) override {}
  void StopTone() override {}
};

std::string ArticleText() {
  std::string text = "ZELTO#3 bench.txt\r\n";
  for (int n = 1; n <= kLines; ++n) {
    std::string line = n % 9 == 0 ? "@2A HEADING @1and its text" : "";
    while (line.size() < size_t(20 + n * 7 % 53)) line += "words of an article ";
    text += line.substr(0, std::min<size_t>(line.size(), 73)) + "\r\n";
  }
  return text;
}

void SetUpMachine(TurningHost*& turning) {
  auto host = std::make_unique<TurningHost>();
  turning = host.get();
  platform::host = std::move(host);
  platform::ResetMachine();
  gfx::SetSvgaMode(0x101);
  gfx::InitMouse();
  state::ButtonUnderlay = new uint8_t[state::kButtonUnderlayBytes]();
  state::RowUnderlay = new uint8_t[state::kRowUnderlayBytes]();
  state::LineBuffer = new uint8_t[state::kLineBufferBytes]();
  state::StripBuffer = new uint8_t[state::kStripBufferBytes]();
  state::XmsMem = gfx::XmsAllocate(gfx::kScreenStoreKb);
  state::StatSav = gfx::XmsAllocate(gfx::kScreenStoreKb);
  for (size_t i = 0; i < platform::kSvgaMemoryBytes; ++i)
    platform::SvgaMemory()[i] = static_cast<uint8_t>(i * 13 % 240);
  gfx::SaveScreen(state::XmsMem);
  platform::SetMousePosition(300, 20);
  gfx::PollMouse();
}

// Milliseconds of processor time per run of the viewer.
double TimeViewer(TurningHost& turning, const std::vector<uint8_t>& text, int turns, int runs) {
  const auto start = std::chrono::steady_clock::now();
  for (int run = 0; run < runs; ++run) {
    turning.frame = 0;
    turning.turnsLeft = turns;
    platform::SetPort60(turns == 0 ? 1 : 0x9C);
    reader::ShowArticle(text, kLines, "bench.txt", "", "Bench");
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / runs;
}

}  // namespace

int main() {
  TurningHost* turning = nullptr;
  SetUpMachine(turning);
  const std::string source = ArticleText();
  const std::vector<uint8_t> text(source.begin(), source.end());

  const int turns = 2 * (kPages - 1);
  TimeViewer(*turning, text, 0, 3);  // warm up
  const double openAndClose = TimeViewer(*turning, text, 0, 40);
  const double withTurns = TimeViewer(*turning, text, turns, 5);
  const double perTurn = (withTurns - openAndClose) / turns;
  // A run that turned no pages would make the figure meaningless.
  if (turning->frame < turns * 60) {
    std::fprintf(stderr, "the viewer ran %d frames, fewer than its %d turns take\n", turning->frame, turns);
    return 1;
  }

  std::printf("frame period at 59.94 Hz            %8.3f ms\n", kFramePeriodMs);
  std::printf("open and close the 371-line article %8.3f ms  %.3f of a frame\n", openAndClose,
              openAndClose / kFramePeriodMs);
  std::printf("one page turn, with its idle passes %8.3f ms  %.3f of a frame\n", perTurn, perTurn / kFramePeriodMs);
  return 0;
}
