// The video recording, listening to the retraces and the sound device: a
// frame goes into the file only when what the display shows changed (the
// one before lasts until then), scaled by whole pixels into the video's
// size; the sound comes in blocks from wherever the device plays (the audio
// thread in a window) and goes into the file with the next frame.
#include "platform/harness/video_recording.h"

#include <algorithm>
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
  Nanos origin = 0;             // the machine's time at the start: time 0 of the file
  Nanos frameShownAt = 0;       // the end of the last retrace begun
  ShownState shown;             // what the last frame was composed from
  Frame frame;                  // the display at its own size
  std::FILE* script = nullptr;  // the window's key: the session's input, written at the end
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
void ScaleBand(const Frame& frame, RowBand band, const Placement& place, const VideoSize& video, uint32_t* canvas) {
  for (int y = band.top; y < band.bottom; ++y) {
    const uint8_t* source = frame.rgb.data() + size_t(y) * frame.width * 3;
    uint32_t* first = canvas + size_t(place.y + y * place.scale) * video.width + place.x;
    for (int x = 0; x < frame.width; ++x, source += 3) {
      const uint32_t pixel = uint32_t(source[0]) << 16 | uint32_t(source[1]) << 8 | source[2];
      std::fill_n(first + x * place.scale, place.scale, pixel);
    }
    for (int copy = 1; copy < place.scale; ++copy)
      std::copy_n(first, frame.width * place.scale, first + size_t(copy) * video.width);
  }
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
  const int widthBefore = recording->frame.width, heightBefore = recording->frame.height;
  const FrameChange change = TakeShownChange(recording->shown);
  if (!change.Any()) return;
  Frame& frame = recording->frame;
  ComposeChange(frame, change);
  const VideoSize& video = recording->size;
  uint32_t* canvas = recording->file->Canvas();
  const bool newSize = frame.width != widthBefore || frame.height != heightBefore;
  if (newSize) std::fill_n(canvas, size_t(video.width) * video.height, 0u);
  const Placement place = PlaceInVideo(video, frame.width, frame.height);
  for (const RowBand& band : BandsToSend(change, frame.height, newSize)) ScaleBand(frame, band, place, video, canvas);
  recording->file->AddFrame(recording->frameShownAt - recording->origin);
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
