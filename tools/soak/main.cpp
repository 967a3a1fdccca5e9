// zelto-soak: writes a headless script of random but plausible input, the
// way a restless reader clicks, holds, drags and mashes keys over every
// screen. The same seed gives the same script.
//
//   zelto-soak SEED FRAMES [--dumps EVERY]
//
// The script covers FRAMES retraces; with --dumps it writes a dump of the
// display every EVERY frames (soak-NNNNNN.dmp), so that two runs of one seed
// can be compared.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// splitmix64: small, fast, and the same sequence on every compiler.
struct Random {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
};

struct Area {
  int x1, y1, x2, y2;
  int weight;
};

// Where the screens have something to hit: the main menu's labels, the
// music menu's rows, the arrow buttons, the page edges a pushed pointer
// turns a page at, the bottom bar's buttons, anywhere on the screen. List
// rows are aimed at separately (RowTarget). The exit button, which ends the
// run, is aimed at only rarely.
constexpr Area kAreas[] = {
    {240, 125, 410, 150, 6}, {210, 155, 440, 180, 6}, {225, 185, 425, 210, 6}, {245, 215, 395, 240, 6},
    {250, 245, 395, 270, 6}, {210, 275, 435, 300, 6}, {50, 200, 378, 240, 8},  {43, 341, 89, 369, 5},
    {560, 343, 607, 368, 5}, {0, 100, 3, 350, 4},     {620, 100, 639, 350, 4}, {63, 389, 241, 429, 5},
    {279, 390, 427, 431, 5}, {0, 0, 639, 385, 5},     {0, 432, 639, 479, 1},
};

constexpr Area kExitButton = {475, 392, 584, 429, 0};

// The y the section lists count their rows from (20 pixels a row, nine to
// a page, x 90..554).
constexpr int kListBaseYs[] = {110, 130, 140, 160, 170};
constexpr int kListRowPitch = 20;
constexpr int kListRowsPerPage = 9;

// Keys that do something somewhere: the article's page turns and S, the
// text viewer's scrolling keys and Enter, and keys that do nothing much.
const char* const kNavigationKeys[] = {"Left", "Right", "Up", "Down", "PgUp", "PgDn", "Home", "End"};
const char* const kKeys[] = {"Left",  "Right", "Up", "Down", "PgUp", "PgDn",      "Home",  "End",
                             "Enter", "Space", "s",  "S",    "Tab",  "Backspace", "F1",    "F5",
                             "F10",   "F12",   "a",  "1",    "7",    "z",         "Enter", "S"};

// One frame in this many sees a run-ending input (Esc tapped anywhere, the
// exit button, a close request): rare, so that a run visits many screens
// before one ends it.
constexpr int kEndingOdds = 500000;

class Writer {
 public:
  Writer(Random& random, int frames, int dumpEvery)
      : random_(random), frames_(frames), dumpEvery_(dumpEvery), nextDump_(dumpEvery) {}

  bool Done() const { return frame_ >= frames_; }
  int Frame() const { return frame_; }

  void Wait(int n) {
    while (n > 0 && !Done()) {
      int step = n;
      if (dumpEvery_ > 0) step = std::min(step, nextDump_ - frame_);
      std::cout << "wait " << step << "\n";
      frame_ += step;
      n -= step;
      if (dumpEvery_ > 0 && frame_ == nextDump_) {
        char name[32];
        std::snprintf(name, sizeof name, "soak-%06d.dmp", frame_);
        std::cout << "dump " << name << "\n";
        nextDump_ += dumpEvery_;
      }
    }
  }

  void MoveInto(const Area& a) {
    std::cout << "move " << random_.Between(a.x1, a.x2) << " " << random_.Between(a.y1, a.y2) << "\n";
  }

  void Line(const std::string& line) { std::cout << line << "\n"; }

 private:
  Random& random_;
  int frames_;
  int dumpEvery_;
  int frame_ = 0;
  int nextDump_;
};

const Area& PickArea(Random& random) {
  int total = 0;
  for (const Area& a : kAreas) total += a.weight;
  int pick = random.Below(total);
  for (const Area& a : kAreas) {
    if (pick < a.weight) return a;
    pick -= a.weight;
  }
  return kAreas[0];
}

// A row of one of the section lists: inside its 16 pixels of text.
Area RowTarget(Random& random) {
  const int baseY = kListBaseYs[random.Below(int(std::size(kListBaseYs)))];
  const int top = baseY + kListRowPitch * random.Below(kListRowsPerPage);
  return {90, top + 1, 554, top + 14, 0};
}

const char* AnyOf(Random& random, const char* const* keys, int count) { return keys[random.Below(count)]; }

// A key held down: the keyboard repeats its make code into the buffer.
void HoldKey(Random& random, Writer& out, const std::string& key) {
  for (int i = random.Between(2, 12); i > 0; --i) {
    out.Line("keydown " + key);
    out.Wait(random.Between(1, 5));
  }
  out.Line("keyup " + key);
}

// A click that opens something (a row, a label, a button), a look around
// what it opened, and the right button to go back from it.
void OpenAndLeave(Random& random, Writer& out) {
  out.MoveInto(random.Below(3) == 0 ? PickArea(random) : RowTarget(random));
  out.Wait(random.Between(2, 6));
  out.Line("click left");
  out.Wait(random.Between(60, 250));
  for (int i = random.Between(0, 6); i > 0; --i) {
    out.Line(std::string("key ") + AnyOf(random, kNavigationKeys, int(std::size(kNavigationKeys))));
    out.Wait(random.Between(5, 80));
  }
  out.Line("click right");
  out.Wait(random.Between(30, 150));
}

void ClickAt(Random& random, Writer& out, const Area& a) {
  out.MoveInto(a);
  out.Wait(random.Between(2, 5));
  out.Line("click left");
  out.Wait(random.Between(120, 200));
}

// The way to the text-mode texts: back to the main menu, "other stuff",
// the group information row, one of its two texts; scrolling there with
// the keys it reads, and Esc, the only key that leaves it. Should a click
// miss, the Esc closes whatever screen is open instead, the main menu too.
void ReadTextModeText(Random& random, Writer& out) {
  for (int i = 0; i < 3; ++i) {
    out.Line("click right");
    out.Wait(random.Between(60, 120));
  }
  ClickAt(random, out, {215, 280, 430, 295, 0});
  ClickAt(random, out, {90, 171, 554, 184, 0});
  ClickAt(random, out, {90, 141 + kListRowPitch * random.Below(2), 554, 154 + kListRowPitch, 0});
  out.Wait(random.Between(100, 300));
  for (int i = random.Between(1, 12); i > 0; --i) {
    const char* key = AnyOf(random, kNavigationKeys + 2, int(std::size(kNavigationKeys)) - 2);
    if (random.Below(3) == 0) {
      HoldKey(random, out, key);
    } else {
      out.Line(std::string("key ") + key);
    }
    out.Wait(random.Between(5, 120));
  }
  if (random.Below(4) == 0) out.Line("key Enter");
  out.Wait(random.Between(5, 60));
  out.Line("key Esc");
  out.Wait(random.Between(100, 200));
  // Back out of the two lists, as a reader done with the texts would.
  for (int i = 0; i < 2; ++i) {
    out.Line("click right");
    out.Wait(random.Between(80, 150));
  }
}

// One burst of input and the time after it.
void Step(Random& random, Writer& out) {
  const int roll = random.Below(100);
  if (roll < 22) {
    out.MoveInto(PickArea(random));
  } else if (roll < 30) {
    out.MoveInto(RowTarget(random));
  } else if (roll < 48) {
    out.MoveInto(random.Below(2) == 0 ? PickArea(random) : RowTarget(random));
    out.Wait(random.Between(1, 4));
    out.Line("click left");
  } else if (roll < 55) {
    out.Line(random.Below(3) == 0 ? "click left" : "click right");
  } else if (roll < 60) {
    // A drag: held down across a few places.
    const std::string button = random.Below(4) == 0 ? "right" : "left";
    out.Line("press " + button);
    for (int i = random.Between(1, 4); i > 0; --i) {
      out.Wait(random.Between(1, 6));
      out.MoveInto(random.Below(3) == 0 ? RowTarget(random) : PickArea(random));
    }
    out.Wait(random.Between(1, 10));
    out.Line("release " + button);
  } else if (roll < 62) {
    out.Line("press right");
    out.Wait(random.Between(1, 20));
    out.Line("release right");
  } else if (roll < 77) {
    out.Line(std::string("key ") + AnyOf(random, kKeys, int(std::size(kKeys))));
  } else if (roll < 83) {
    HoldKey(random, out, AnyOf(random, kNavigationKeys, int(std::size(kNavigationKeys))));
  } else if (roll < 85) {
    std::string text;
    for (int i = random.Between(1, 6); i > 0; --i) text += static_cast<char>('a' + random.Below(26));
    out.Line("type " + text);
  } else if (roll < 89) {
    OpenAndLeave(random, out);
  } else if (roll < 90) {
    ReadTextModeText(random, out);
  } else if (roll < 97) {
    out.Wait(random.Between(60, 300));  // let a fade or a whole page turn play out
  } else if (random.Below(kEndingOdds / 1000) == 0) {
    // Roughly one step in a hundred is this branch and a step lasts some
    // thirty frames: one run-ending input in about kEndingOdds frames.
    switch (random.Below(4)) {
      case 0: out.Line("close"); break;
      case 1:
        out.MoveInto(kExitButton);
        out.Wait(random.Between(1, 4));
        out.Line("click left");
        break;
      default:
        // Esc held: it closes screen after screen, the main menu too.
        out.Line("keydown Esc");
        out.Wait(random.Between(1, 30));
        out.Line("keyup Esc");
        break;
    }
  }
  out.Wait(random.Between(1, 25));
}

int Usage() {
  std::cerr << "usage: zelto-soak SEED FRAMES [--dumps EVERY]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return Usage();
  char* end = nullptr;
  const uint64_t seed = std::strtoull(argv[1], &end, 10);
  if (*end != '\0') return Usage();
  const int frames = std::atoi(argv[2]);
  int dumpEvery = 0;
  if (argc == 5) {
    if (std::string(argv[3]) != "--dumps") return Usage();
    dumpEvery = std::atoi(argv[4]);
    if (dumpEvery <= 0) return Usage();
  }
  if (frames <= 0) return Usage();
  std::cerr << "zelto-soak: seed " << seed << ", " << frames << " frames\n";
  Random random{seed};
  Writer out(random, frames, dumpEvery);
  std::cout << "# zelto-soak seed " << seed << ", " << frames << " frames\n";
  // Past the logo first, as a reader would.
  out.Wait(random.Between(100, 400));
  out.Line("key Space");
  out.Wait(random.Between(100, 200));
  while (!out.Done()) Step(random, out);
  return 0;
}
