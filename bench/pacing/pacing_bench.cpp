// Which frames of each mode the window shows on a display of a given
// refresh rate: the pattern of the first 70 frames ('#' shown, '.'
// dropped), the frames dropped a second, the shortest and longest run of
// frames between two drops, and the refreshes that get no new frame (a
// repeat) or more than one, over a minute of frames. Text mode and mode 13h
// run at 70.086 Hz, 640x480 at 59.94 Hz.
// Usage: pacing_bench [DISPLAY_HZ...]   (60 75 144 by default)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace {

void Report(const char* name, platform::DisplayMode mode, double displayHz) {
  const platform::Nanos retrace = platform::RetracePeriod(mode);
  const auto display = static_cast<platform::Nanos>(platform::kSecond / displayHz);
  const uint64_t frames = static_cast<uint64_t>(60.0 * platform::kSecond / retrace);
  std::string pattern;
  uint64_t dropped = 0, lastDrop = 0, shortest = UINT64_MAX, longest = 0;
  std::vector<int> newFramesPerRefresh(static_cast<size_t>(frames * retrace / display) + 2, 0);
  for (uint64_t k = 1; k <= frames; ++k) {
    const bool shown = platform::ShownOnDisplay(k, retrace, display);
    if (pattern.size() < 70) pattern += shown ? '#' : '.';
    if (shown) {
      // The refresh that shows frame k: the first at or after its time.
      const uint64_t refresh = (k * retrace + display - 1) / display;
      if (refresh < newFramesPerRefresh.size()) ++newFramesPerRefresh[refresh];
      continue;
    }
    ++dropped;
    if (lastDrop > 0) {
      shortest = std::min(shortest, k - lastDrop);
      longest = std::max(longest, k - lastDrop);
    }
    lastDrop = k;
  }
  const uint64_t refreshes = frames * retrace / display;
  long repeats = 0, doubles = 0;
  for (uint64_t r = 2; r <= refreshes; ++r) {
    repeats += newFramesPerRefresh[r] == 0;
    doubles += newFramesPerRefresh[r] > 1;
  }
  std::printf("%-10s on %5.1f Hz: %s\n", name, displayHz, pattern.c_str());
  std::printf("%-10s %13s  %.2f dropped a second", "", "", dropped / 60.0);
  if (dropped > 1)
    std::printf(", one every %llu to %llu frames", (unsigned long long)shortest, (unsigned long long)longest);
  std::printf("; %ld refreshes of %llu without a new frame, %ld with two\n", repeats, (unsigned long long)refreshes,
              doubles);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> rates;
  for (int i = 1; i < argc; ++i) rates.push_back(std::atof(argv[i]));
  if (rates.empty()) rates = {60, 75, 144};
  for (const double hz : rates) {
    if (hz <= 0) {
      std::fprintf(stderr, "usage: pacing_bench [DISPLAY_HZ...]\n");
      return 1;
    }
    Report("text mode", platform::DisplayMode::Text80x25, hz);
    Report("640x480", platform::DisplayMode::Svga640x480, hz);
  }
  return 0;
}
