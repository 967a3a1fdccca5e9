// The video recording, listening to the retraces and the sound device: a
// frame goes into the file only when what the display shows changed (the
// one before lasts until then), its palette entries scaled by whole pixels
// into the video's size, only the rows that changed; the sound comes in blocks from wherever the device plays (the
// audio thread in a window) and goes into the file with the next frame.
#include "platform/harness/video_recording.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/harness/recorder.h"
#include "platform/harness/screenshot.h"
#include "platform/machine/machine.h"

namespace platform {

namespace {

struct VideoRun {
  std::unique_ptr<VideoFile> file;
  VideoSize size;
  Nanos origin = 0;                     // the machine's time at the start: time 0 of the file
  Nanos frameShownAt = 0;               // the end of the last retrace begun
  ShownState shown;                     // what the last frame was composed from
  IndexedFrame frame, before;           // the display at its own size, now and at the last frame
  uint8_t border = 0;                   // the palette entry of the black around the mode
  std::array<uint32_t, 256> palette{};  // the file's palette at the last frame
  std::FILE* script = nullptr;          // the window's key: the session's input, written at the end
  std::string scriptName, videoName;
};

std::unique_ptr<VideoRun> recording;

// What the device played since the last frame. It comes from the audio
// thread in a window, so it lives apart from the recording, behind a lock.
std::mutex soundLock;
std::vector<uint8_t> playedSound;
bool soundWanted = false;
bool finishAtExitSet = false;

// The largest whole scale of a frame that fits the video, centred; the
// rest is black.
struct Placement {
  int scale, x, y;
};
Placement PlaceInVideo(const VideoSize& video, int width, int height) {
  const int scale = std::max(1, std::min(video.width / width, video.height / height));
  return {scale, (video.width - scale * width) / 2, (video.height - scale * height) / 2};
}

// Frame rows top..bottom-1 into the canvas, each pixel a square of
// scale x scale.
void ScaleRows(const IndexedFrame& frame, int top, int bottom, const Placement& place, const VideoSize& video,
               uint8_t* canvas) {
  for (int y = top; y < bottom; ++y) {
    const uint8_t* source = frame.pixels.data() + size_t(y) * frame.width;
    uint8_t* first = canvas + size_t(place.y + y * place.scale) * video.width + place.x;
    if (place.scale == 2) {
      for (int x = 0; x < frame.width; ++x) first[2 * x] = first[2 * x + 1] = source[x];
    } else {
      for (int x = 0; x < frame.width; ++x) std::memset(first + x * place.scale, source[x], size_t(place.scale));
    }
    for (int copy = 1; copy < place.scale; ++copy)
      std::memcpy(first + size_t(copy) * video.width, first, size_t(frame.width) * place.scale);
  }
}

// The frame's colours as the video file takes its palette: 0x00RRGGBB.
std::array<uint32_t, 256> PackedColours(const IndexedFrame& frame) {
  std::array<uint32_t, 256> packed{};
  for (size_t i = 0; i < packed.size(); ++i) {
    const IndexedFrame::Colour& c = frame.colours[i];
    packed[i] = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
  }
  return packed;
}

std::array<bool, 256> ShownEntries(const IndexedFrame& frame) {
  std::array<bool, 256> shown{};
  for (const uint8_t entry : frame.pixels) shown[entry] = true;
  return shown;
}

// Scales into the canvas the rows of `now` that differ from `before` (all
// of them when `everything`, the rest of the canvas made the border's
// entry); true when any did.
bool ScaleChangedRows(const IndexedFrame& now, const IndexedFrame& before, bool everything, uint8_t border,
                      const VideoSize& video, uint8_t* canvas) {
  const bool newSize = everything || now.width != before.width || now.height != before.height;
  if (newSize) std::memset(canvas, border, size_t(video.width) * video.height);
  const Placement place = PlaceInVideo(video, now.width, now.height);
  bool any = false;
  for (int top = 0; top < now.height;) {
    const auto rowSame = [&](int y) {
      const size_t at = size_t(y) * now.width;
      return !newSize && std::memcmp(now.pixels.data() + at, before.pixels.data() + at, size_t(now.width)) == 0;
    };
    if (rowSame(top)) {
      ++top;
      continue;
    }
    int bottom = top + 1;
    while (bottom < now.height && !rowSame(bottom)) ++bottom;
    ScaleRows(now, top, bottom, place, video, canvas);
    any = true;
    top = bottom;
  }
  return any;
}

void TakeSound() {
  std::vector<uint8_t> sound;
  {
    std::lock_guard guard(soundLock);
    sound.swap(playedSound);
  }
  if (!sound.empty()) recording->file->AddSound(sound.data(), sound.size());
}

void NoteRetraceStart() {
  if (recording) recording->frameShownAt = machine.nextRetraceEnd;
}

void RecordFrame() {
  if (!recording) return;
  TakeSound();
  if (!TakeShownChange(recording->shown).Any()) return;
  VideoRun& run = *recording;
  std::swap(run.frame, run.before);
  ComposeIndexedFrame(run.frame);
  const uint8_t border = VideoBorderEntry(run.frame, run.border);
  const bool rowsChanged =
      ScaleChangedRows(run.frame, run.before, border != run.border, border, run.size, run.file->Canvas());
  run.border = border;
  std::array<uint32_t, 256> palette = PackedColours(run.frame);
  if (palette[border] != 0 && !ShownEntries(run.frame)[border]) palette[border] = 0;
  if (!rowsChanged && palette == run.palette) return;
  run.palette = palette;
  std::copy(palette.begin(), palette.end(), run.file->Palette());
  run.file->AddFrame(run.frameShownAt - run.origin);
}

void Opened(const audio::OutputFormat& format) {
  if (recording) recording->file->SoundOpened(format, machine.now - recording->origin);
}
void Played(const uint8_t* bytes, size_t count) {
  std::lock_guard guard(soundLock);
  if (soundWanted) playedSound.insert(playedSound.end(), bytes, bytes + count);
}

void WantSound(bool wanted) {
  std::lock_guard guard(soundLock);
  soundWanted = wanted;
  playedSound.clear();
}
void Closed() {}

constexpr SoundListener kVideoListener{Opened, Played, Closed};

void FinishAtExit() {
  if (!recording) return;
  if (std::string error; !StopVideo(error)) std::fprintf(stderr, "zelto: the video is not whole: %s\n", error.c_str());
}

}  // namespace

uint8_t VideoBorderEntry(const IndexedFrame& frame, uint8_t current) {
  const std::array<uint32_t, 256> palette = PackedColours(frame);
  if (palette[current] == 0) return current;
  for (size_t i = 0; i < palette.size(); ++i)
    if (palette[i] == 0) return static_cast<uint8_t>(i);
  const std::array<bool, 256> shown = ShownEntries(frame);
  if (!shown[current]) return current;
  for (size_t i = 0; i < shown.size(); ++i)
    if (!shown[i]) return static_cast<uint8_t>(i);
  const auto brightness = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
  return static_cast<uint8_t>(std::min_element(palette.begin(), palette.end(),
                                               [&](uint32_t a, uint32_t b) { return brightness(a) < brightness(b); }) -
                              palette.begin());
}

bool StartVideo(std::FILE* file, VideoKind kind, const VideoSettings& settings, std::string& error) {
  auto video = std::make_unique<VideoFile>();
  if (!video->Open(file, kind, settings.size, settings.threads, error)) return false;
  auto started = std::make_unique<VideoRun>();
  started->file = std::move(video);
  started->size = settings.size;
  started->origin = machine.now;
  started->frameShownAt = machine.now;
  AddRetraceHook(RetraceEdge::Start, NoteRetraceStart);
  AddRetraceHook(RetraceEdge::End, RecordFrame);
  AddSoundListener(&kVideoListener);
  recording = std::move(started);
  WantSound(true);
  if (audio::OutputFormat format; OpenSoundFormat(format)) recording->file->SoundOpened(format, 0);
  if (!finishAtExitSet) std::atexit(FinishAtExit);
  finishAtExitSet = true;
  return true;
}

bool VideoRecording() { return recording != nullptr; }

bool StopVideo(std::string& error) {
  if (!recording) return true;
  TakeSound();
  WantSound(false);
  const std::unique_ptr<VideoRun> ended = std::move(recording);
  bool whole = ended->file->Finish(machine.now - ended->origin, error);
  if (ended->script) {
    std::fprintf(ended->script,
                 "# recorded by zelto with %s: make it again with ZELTO_HOST=headless ZELTO_SCRIPT=%s "
                 "ZELTO_VIDEO=%s\n%s",
                 ended->videoName.c_str(), ended->scriptName.c_str(), ended->videoName.c_str(),
                 RecordedScript().c_str());
    if (std::fclose(ended->script) != 0 && whole) {
      error = "the input script " + ended->scriptName + " cannot be written";
      whole = false;
    }
  }
  return whole;
}

std::string StartVideoInFolder(const VideoSettings& settings) {
  for (int number = 1; number <= kMaxNumbered; ++number) {
    const std::string videoName = NumberedName(number, ".mkv"), scriptName = NumberedName(number, ".script");
    std::FILE* video = CreateNewFile(videoName);
    if (!video && errno == EEXIST) continue;
    if (!video) {
      std::fprintf(stderr, "zelto: no video: cannot write %s: %s\n", videoName.c_str(), std::strerror(errno));
      return {};
    }
    std::FILE* script = CreateNewFile(scriptName);
    if (!script) {
      const int why = errno;
      std::fclose(video);
      std::remove(videoName.c_str());
      if (why == EEXIST) continue;
      std::fprintf(stderr, "zelto: no video: cannot write %s: %s\n", scriptName.c_str(), std::strerror(why));
      return {};
    }
    if (std::string error; !StartVideo(video, VideoKind::Lossless, settings, error)) {
      std::fclose(script);
      std::remove(videoName.c_str());
      std::remove(scriptName.c_str());
      std::fprintf(stderr, "zelto: no video: %s\n", error.c_str());
      return {};
    }
    recording->script = script;
    recording->scriptName = scriptName;
    recording->videoName = videoName;
    std::fprintf(stderr, "zelto: recording %s\n", videoName.c_str());
    return videoName;
  }
  std::fprintf(stderr, "zelto: no video: zelto0001.mkv to zelto9999.mkv are all taken\n");
  return {};
}

void StopVideoInFolder() {
  if (!recording) return;
  const std::string name = recording->videoName, script = recording->scriptName;
  if (std::string error; !StopVideo(error)) {
    std::fprintf(stderr, "zelto: the video %s is not whole: %s\n", name.c_str(), error.c_str());
    return;
  }
  std::fprintf(stderr, "zelto: video %s written, its input in %s\n", name.c_str(), script.c_str());
}

}  // namespace platform
