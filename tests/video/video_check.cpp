// Reads a lossless video of a headless run back with the FFmpeg libraries
// and holds it against the run's own shots and WAV recording:
// - every picture is a frame of one of the modes at a whole scale, centred
//   on black, so it scales back down exactly;
// - each picture's time is the end of a retrace of its mode (on the virtual
//   clock, whole periods from 0 plus the tenth of a period a retrace lasts);
// - the shots, in the order taken, are pictures of the video in its order;
// - the sound, decoded, is the WAV's data byte for byte;
// - the sound ends within a frame of the last picture.
// Usage: video_check VIDEO.mkv SOUND.wav SHOT.png...
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "../e2e/xwd_image.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

struct Mode {
  int width, height;
  double periodMs;
};
// The modes and their retrace periods (70.086 Hz, 59.94 Hz).
constexpr Mode kModes[] = {{720, 400, 14.268184}, {320, 200, 14.268184}, {640, 480, 16.683350}};

// A decoded picture as colours 0x00RRGGBB, row after row.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> colours;
};

// A decoded palette picture (each byte an entry of the palette that
// follows it, 0xAARRGGBB words) as its colours; false for any other kind.
bool ColoursOf(const AVFrame* frame, Picture& picture) {
  if (frame->format != AV_PIX_FMT_PAL8) return false;
  picture.width = frame->width;
  picture.height = frame->height;
  picture.colours.resize(size_t(frame->width) * frame->height);
  const auto* palette = reinterpret_cast<const uint32_t*>(frame->data[1]);
  for (int y = 0; y < frame->height; ++y)
    for (int x = 0; x < frame->width; ++x)
      picture.colours[size_t(y) * frame->width + x] =
          palette[frame->data[0][size_t(y) * frame->linesize[0] + x]] & 0xFFFFFFu;
  return true;
}

// A picture of the video scaled back down to a mode: true when the mode's
// whole-scale placement leaves exactly black around it and every pixel of
// the mode is a uniform square. (A dark picture may fit several modes.)
bool ScaleDown(const Picture& picture, const Mode& mode, Image& image) {
  const int vw = picture.width, vh = picture.height;
  const auto row = [&](int y) { return picture.colours.data() + size_t(y) * vw; };
  const int scale = std::min(vw / mode.width, vh / mode.height);
  if (scale < 1) return false;
  const int left = (vw - scale * mode.width) / 2, top = (vh - scale * mode.height) / 2;
  for (int y = 0; y < vh; ++y) {
    const uint32_t* line = row(y);
    const bool band = y >= top && y < top + scale * mode.height;
    const uint32_t* source = band ? row(top + (y - top) / scale * scale) : nullptr;
    for (int x = 0; x < vw; ++x) {
      const bool inside = band && x >= left && x < left + scale * mode.width;
      const uint32_t expected = inside ? source[left + (x - left) / scale * scale] : 0u;
      if (line[x] != expected) return false;
    }
  }
  image.width = mode.width;
  image.height = mode.height;
  image.rgb.resize(size_t(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = row(top + y * scale)[left + x * scale];
      uint8_t* q = &image.rgb[(size_t(y) * image.width + x) * 3];
      q[0] = uint8_t(p >> 16), q[1] = uint8_t(p >> 8), q[2] = uint8_t(p);
    }
  return true;
}

bool Same(const Image& a, const Image& b) { return a.width == b.width && a.height == b.height && a.rgb == b.rgb; }

// The data chunk of a PCM WAV file.
bool ReadWavData(const char* path, std::vector<uint8_t>& data) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | uint32_t(bytes[at + 7]) << 24;
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      if (at + 8 + size > bytes.size()) return false;
      data.assign(bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + size));
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

int failures = 0;
void Fail(const std::string& what) {
  std::printf("video_check: %s\n", what.c_str());
  ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s VIDEO.mkv SOUND.wav SHOT.png...\n", argv[0]);
    return 2;
  }
  std::vector<Image> shots(size_t(argc - 3));
  for (int i = 3; i < argc; ++i)
    if (!ReadPng(argv[i], shots[size_t(i - 3)])) {
      std::fprintf(stderr, "video_check: cannot read %s\n", argv[i]);
      return 2;
    }
  std::vector<uint8_t> wav;
  if (!ReadWavData(argv[2], wav)) {
    std::fprintf(stderr, "video_check: cannot read %s\n", argv[2]);
    return 2;
  }

  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, argv[1], nullptr, nullptr) < 0 || avformat_find_stream_info(format, nullptr) < 0) {
    std::fprintf(stderr, "video_check: cannot open %s\n", argv[1]);
    return 2;
  }
  const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (videoIndex < 0 || audioIndex < 0) {
    std::fprintf(stderr, "video_check: %s lacks a picture or a sound stream\n", argv[1]);
    return 2;
  }
  AVCodecContext* decoders[2] = {};
  const int indices[2] = {videoIndex, audioIndex};
  for (int i = 0; i < 2; ++i) {
    const AVCodecParameters* parameters = format->streams[indices[i]]->codecpar;
    decoders[i] = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
    avcodec_parameters_to_context(decoders[i], parameters);
    decoders[i]->pkt_timebase = format->streams[indices[i]]->time_base;
    if (avcodec_open2(decoders[i], nullptr, nullptr) < 0) {
      std::fprintf(stderr, "video_check: no decoder for stream %d\n", indices[i]);
      return 2;
    }
  }

  size_t shotsFound = 0, pictures = 0;
  std::vector<std::pair<size_t, double>> offRetrace;  // pictures not at a retrace end
  int64_t lastPictureMs = -1;
  double soundEndMs = 0;
  std::vector<uint8_t> sound;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const auto take = [&](int which) {
    AVCodecContext* decoder = decoders[which];
    const AVRational base = format->streams[indices[which]]->time_base;
    while (avcodec_receive_frame(decoder, frame) == 0) {
      const double ms = double(frame->pts) * base.num * 1000.0 / base.den;
      if (which == 1) {
        const int bytes = av_samples_get_buffer_size(nullptr, decoder->ch_layout.nb_channels, frame->nb_samples,
                                                     decoder->sample_fmt, 1);
        sound.insert(sound.end(), frame->data[0], frame->data[0] + bytes);
        soundEndMs = ms + frame->nb_samples * 1000.0 / decoder->sample_rate;
        continue;
      }
      ++pictures;
      Picture picture;
      if (!ColoursOf(frame, picture)) {
        Fail("picture " + std::to_string(pictures) + " is not a palette picture");
        av_frame_unref(frame);
        continue;
      }
      bool fits = false, atRetraceEnd = false;
      for (const Mode& mode : kModes) {
        Image image;
        if (!ScaleDown(picture, mode, image)) continue;
        fits = true;
        const double retraceEnd = mode.periodMs / 10;
        const double periods = std::round((ms - retraceEnd) / mode.periodMs);
        atRetraceEnd |= std::fabs(ms - (periods * mode.periodMs + retraceEnd)) <= 0.501;
        while (shotsFound < shots.size() && Same(shots[shotsFound], image)) ++shotsFound;
      }
      if (!fits)
        Fail("picture " + std::to_string(pictures) + " at " + std::to_string(ms) + " ms is no mode at a whole scale");
      if (!atRetraceEnd) offRetrace.push_back({pictures, ms});
      lastPictureMs = frame->pts;
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    const int which = packet->stream_index == videoIndex ? 0 : packet->stream_index == audioIndex ? 1 : -1;
    if (which >= 0 && avcodec_send_packet(decoders[which], packet) == 0) take(which);
    av_packet_unref(packet);
  }
  for (int which = 0; which < 2; ++which) {
    avcodec_send_packet(decoders[which], nullptr);
    take(which);
  }
  // The last picture is the one before it again, at the end of the run.
  for (const auto& [number, ms] : offRetrace)
    if (number != pictures)
      Fail("picture " + std::to_string(number) + " at " + std::to_string(ms) + " ms is not at a retrace end");
  if (shotsFound < shots.size())
    Fail("shot " + std::string(argv[3 + shotsFound]) + " is not among the pictures after the shots before it");
  if (sound != wav)
    Fail("the sound (" + std::to_string(sound.size()) + " bytes) is not the WAV's (" + std::to_string(wav.size()) +
         " bytes)");
  const double lastMs = double(lastPictureMs) * format->streams[videoIndex]->time_base.num * 1000.0 /
                        format->streams[videoIndex]->time_base.den;
  if (std::fabs(soundEndMs - lastMs) > 17)
    Fail("the sound ends at " + std::to_string(soundEndMs) + " ms, the pictures at " + std::to_string(lastMs) + " ms");
  std::printf("video_check: %zu pictures, %zu shots found, %zu bytes of sound, to %.1f ms\n", pictures, shotsFound,
              sound.size(), lastMs);
  av_packet_free(&packet);
  av_frame_free(&frame);
  for (AVCodecContext*& decoder : decoders) avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return failures == 0 ? 0 : 1;
}
