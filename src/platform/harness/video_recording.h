// ZELTO_VIDEO and the window's recording key: what the display shows and
// what the sound device plays, written as a video file (video_file.h) as
// the session goes.
#pragma once

#include <cstdio>
#include <string>

#include "platform/harness/video_file.h"
#include "platform/machine/machine.h"

namespace platform {

struct VideoSettings {
  VideoSize size;   // ZELTO_VIDEO_SIZE: every mode placed in it at a whole scale
  int threads = 0;  // ZELTO_VIDEO_THREADS: the lossy encoders' threads (0: as many as the machine has)
};

// From now on every frame the display shows that differs from the one
// before goes into `file` (a file of `kind`, closed when the video ends),
// at the time its retrace ends counted from now, and the sound device's
// output with it. False, with the reason, when the encoders cannot start
// (the file is closed then). A recording still going when the process
// ends is finished then.
bool StartVideo(std::FILE* file, VideoKind kind, const VideoSettings& settings, std::string& error);
bool VideoRecording();
// Ends the recording: the last frame lasts until now. False, with the
// reason, when the file could not be written whole.
bool StopVideo(std::string& error);

// The window's recording key. Starts a lossless recording into the current
// directory as the first zeltoNNNN.mkv that is free together with
// zeltoNNNN.script beside it (made as the screenshot key makes its files,
// see screenshot.h), and answers its name; empty when none could start,
// the reason said on standard error. At the end the script gets the
// session's input from its start (KeepRecordingInMemory), so that the
// session can be made again headless.
std::string StartVideoInFolder(const VideoSettings& settings);

// The palette entry for the black around the mode in a frame of palette
// entries: `current` (the one it was) while that is black or no pixel
// shows it (its colour is then made black), else an entry that is black,
// else one no pixel shows. When the picture shows all 256 entries and none
// is black, the darkest stands in for black.
uint8_t VideoBorderEntry(const IndexedFrame& frame, uint8_t current);
// Ends it, saying on standard error what was written.
void StopVideoInFolder();

}  // namespace platform
