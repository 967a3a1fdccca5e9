// A video file of a session: pictures of one size, each shown from its own
// time on, and the sound device's output, through the FFmpeg libraries
// (the one place that uses them). A .mkv name gets lossless ZMBV and PCM
// in Matroska; .mp4 H.264 and AAC; .webm VP9 and Opus.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/sound_device.h"

namespace platform {

enum class VideoKind : uint8_t { Lossless, Mp4, WebM };

// The kind a file name asks for by its ending (.mkv, .mp4, .webm); false
// for any other name.
inline bool VideoKindOf(const std::string& name, VideoKind& kind) {
  for (const auto& [ending, of] : {std::pair{".mkv", VideoKind::Lossless}, std::pair{".mp4", VideoKind::Mp4},
                                   std::pair{".webm", VideoKind::WebM}}) {
    const std::string end = ending;
    if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0) {
      kind = of;
      return true;
    }
  }
  return false;
}

struct VideoSize {
  int width = 1440;
  int height = 1080;
};

class VideoFile {
 public:
  VideoFile();
  ~VideoFile();
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // Sets up the encoders for a file written into `file`, which the
  // VideoFile closes when it is finished. `threads` 0: as many as the
  // machine has. False, with the reason in `error`, when this FFmpeg lacks
  // what the kind needs or an encoder will not open.
  bool Open(std::FILE* file, VideoKind kind, VideoSize size, int threads, std::string& error);

  // The picture the next AddFrame encodes: width x height pixels, each a
  // byte naming its colour in the palette, row after row, and the palette's
  // 256 colours, each 0x00RRGGBB. Both keep what was put into them.
  uint8_t* Canvas();
  uint32_t* Palette();
  // Encodes the canvas as the picture shown from `time` on (times only
  // grow; a frame less than a millisecond after the one before is left
  // out, the next one carries its change).
  void AddFrame(Nanos time);

  // The sound device opened at `openedAt` in `format`; its samples follow.
  // The sound joins the file only if this comes before the file's header
  // is written (the first seconds of pictures wait for it).
  void SoundOpened(const audio::OutputFormat& format, Nanos openedAt);
  void AddSound(const uint8_t* bytes, size_t count);

  // Ends the file at `end` (the last picture lasts until then), writes
  // what is left and closes it. False, with the reason, when a write failed
  // on the way.
  bool Finish(Nanos end, std::string& error);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace platform
