#include "xmp_support.h"

#include <algorithm>
#include <cmath>

namespace music::testing {
namespace {

double ToDb(double meanSquare) { return 10.0 * std::log10(meanSquare + 1e-20); }

}  // namespace

Render RenderOnce(Xmp& xmp, double window, bool keepLeft) {
  Render r;
  xmp.start(r.rate);
  const int channels = xmp.module().chn;
  r.maxChannelVolume.assign(channels, 0);
  const size_t windowFrames = static_cast<size_t>(window * r.rate);
  double total = 0, inWindow = 0;
  size_t frames = 0, windowFill = 0;
  xmp_frame_info fi;
  while (xmp_play_frame(xmp.get()) == 0) {
    xmp_get_frame_info(xmp.get(), &fi);
    if (fi.loop_count > 0) break;
    for (int c = 0; c < channels; ++c)
      r.maxChannelVolume[c] = std::max<int>(r.maxChannelVolume[c], fi.channel_info[c].volume);
    const auto* pcm = static_cast<const int16_t*>(fi.buffer);
    for (int i = 0; i < fi.buffer_size / 4; ++i) {
      const double left = pcm[2 * i] / 32768.0, right = pcm[2 * i + 1] / 32768.0;
      const double energy = (left * left + right * right) / 2;
      if (keepLeft) r.left.push_back(static_cast<float>(left));
      r.peak = std::max({r.peak, std::abs(left), std::abs(right)});
      total += energy;
      inWindow += energy;
      ++frames;
      if (++windowFill == windowFrames) {
        r.windowRmsDb.push_back(ToDb(inWindow / windowFill));
        inWindow = 0;
        windowFill = 0;
      }
    }
  }
  if (windowFill > static_cast<size_t>(r.rate)) r.windowRmsDb.push_back(ToDb(inWindow / windowFill));
  r.seconds = static_cast<double>(frames) / r.rate;
  if (frames > 0) r.rmsDb = ToDb(total / frames);
  return r;
}

}  // namespace music::testing
