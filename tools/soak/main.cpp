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
#include <string>
#include <iterator>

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

// Where the screens have something to hit: the menu labels, the list rows,
// the music menu's rows, the arrow buttons, the page edges and the bottom
// bar. The exit button, which ends the run, is aimed at only rarely.
constexpr Area kAreas[] = {
    {240, 125, 410, 150, 6}, {210, 155, 440, 180, 6}, {225, 185, 425, 210, 6}, {245, 215, 395, 240, 6},
    {250, 245, 395, 270, 6}, {210, 275, 435, 300, 6}, {90, 130, 554, 330, 14},  {50, 200, 378, 240, 6},
    {43, 341, 89, 369, 5},   {560, 343, 607, 368, 5}, {0, 100, 3, 350, 4},      {620, 100, 639, 350, 4},
    {63, 389, 241, 429, 5},  {279, 390, 427, 431, 5}, {0, 0, 639, 385, 5},      {0, 432, 639, 479, 1},
};

constexpr Area kExitButton = {475, 392, 584, 429, 0};

const char* const kKeys[] = {"Left", "Right", "Up", "Down", "PgUp", "PgDn", "Home", "End", "Enter", "Space",
                             "s",    "S",     "Tab", "F1",  "F5",   "a",    "1",    "7",   "Backspace"};

class Writer {
 public:
  Writer(Random& random, int frames, int dumpEvery)
      : random_(random), frames_(frames), dumpEvery_(dumpEvery), nextDump_(dumpEvery) {}

  bool Done() const { return frame_ >= frames_; }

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

// One burst of input and the time after it.
void Step(Random& random, Writer& out) {
  const int roll = random.Below(100);
  if (roll < 30) {
    out.MoveInto(PickArea(random));
  } else if (roll < 48) {
    out.MoveInto(PickArea(random));
    out.Wait(random.Between(1, 4));
    out.Line("click left");
  } else if (roll < 55) {
    out.Line("click right");
  } else if (roll < 60) {
    // A drag: held down across a few places.
    out.Line("press left");
    for (int i = random.Between(1, 4); i > 0; --i) {
      out.Wait(random.Between(1, 6));
      out.MoveInto(PickArea(random));
    }
    out.Wait(random.Between(1, 10));
    out.Line("release left");
  } else if (roll < 62) {
    out.Line("press right");
    out.Wait(random.Between(1, 20));
    out.Line("release right");
  } else if (roll < 80) {
    out.Line(std::string("key ") + kKeys[random.Below(int(std::size(kKeys)))]);
  } else if (roll < 86) {
    // A held key: the keyboard repeats its make code into the buffer.
    const std::string key = kKeys[random.Below(4)];
    for (int i = random.Between(2, 8); i > 0; --i) {
      out.Line("keydown " + key);
      out.Wait(random.Between(2, 5));
    }
    out.Line("keyup " + key);
  } else if (roll < 89) {
    std::string text;
    for (int i = random.Between(1, 6); i > 0; --i) text += static_cast<char>('a' + random.Below(26));
    out.Line("type " + text);
  } else if (roll < 90) {
    // Esc closes the screen it is pressed in, and when held long enough the
    // ones below it too; in the main menu it ends the run, so it is rare.
    if (random.Below(30) == 0) {
      out.Line("keydown Esc");
      out.Wait(random.Between(1, 3));
      out.Line("keyup Esc");
    } else {
      out.Line("click right");
    }
  } else if (roll < 98) {
    out.Wait(random.Between(60, 300));  // let a fade or a whole page turn play out
  } else if (random.Below(200) == 0) {
    out.Line("close");
  } else if (random.Below(50) == 0) {
    out.MoveInto(kExitButton);
    out.Wait(random.Between(1, 4));
    out.Line("click left");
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
