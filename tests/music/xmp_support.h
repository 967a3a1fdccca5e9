// Helpers for the music tests: a libxmp context as an RAII object, and a
// render of a whole module with the levels the tests judge it by.
#pragma once

#include <xmp.h>

#include <cstdint>
#include <string>
#include <vector>

namespace music::testing {

// Effect numbers libxmp gives S3M commands after loading (its src/effects.h).
inline constexpr int kXmpToneporta = 0x03;
inline constexpr int kXmpVibrato = 0x04;
inline constexpr int kXmpVolslide = 0x0a;
inline constexpr int kXmpPositionJump = 0x0b;
inline constexpr int kXmpExtended = 0x0e;
inline constexpr int kXmpS3mSpeed = 0xa3;
inline constexpr int kXmpS3mArpeggio = 0xb4;

class Xmp {
 public:
  Xmp() : ctx_(xmp_create_context()) {}
  ~Xmp() {
    if (playing_) xmp_end_player(ctx_);
    if (loaded_) xmp_release_module(ctx_);
    xmp_free_context(ctx_);
  }
  Xmp(const Xmp&) = delete;
  Xmp& operator=(const Xmp&) = delete;

  // 0 on success, a libxmp error code otherwise.
  int load(const std::vector<uint8_t>& bytes) {
    const int rc = xmp_load_module_from_memory(ctx_, bytes.data(), static_cast<long>(bytes.size()));
    loaded_ = rc == 0;
    return rc;
  }
  int load(const std::string& path) {
    const int rc = xmp_load_module(ctx_, path.c_str());
    loaded_ = rc == 0;
    return rc;
  }
  const xmp_module& module() const {
    xmp_module_info info;
    xmp_get_module_info(ctx_, &info);
    return *info.mod;
  }
  const xmp_event& event(int pattern, int channel, int row) const {
    const xmp_module& m = module();
    return m.xxt[m.xxp[pattern]->index[channel]]->event[row];
  }
  void start(int rate) {
    xmp_start_player(ctx_, rate, 0);
    playing_ = true;
  }
  xmp_context get() const { return ctx_; }

 private:
  xmp_context ctx_;
  bool loaded_ = false;
  bool playing_ = false;
};

struct Render {
  int rate = 44100;
  std::vector<float> left;  // the left channel, when asked for
  double seconds = 0;
  double rmsDb = -200;
  double peak = 0;                    // largest |sample| of both channels, 1 = full scale
  std::vector<int> maxChannelVolume;  // per module channel, as libxmp reports it
  std::vector<double> windowRmsDb;    // per window of `window` seconds
};

// Plays a loaded module once through its order list at 44.1 kHz stereo.
Render RenderOnce(Xmp& xmp, double window = 10.0, bool keepLeft = false);

}  // namespace music::testing
