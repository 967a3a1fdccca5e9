// The video file through libavcodec and libavformat: the encoders, the
// muxer writing through our own open file, and the sound resampled for the
// lossy codecs (libswresample).
#include "platform/harness/video_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace platform {

namespace {

// Encoder times are in microseconds; each muxer takes them to its own base
// (Matroska and WebM: milliseconds).
constexpr AVRational kMicroseconds{1, 1'000'000};
// The lossy codecs take their sound at this rate.
constexpr int kLossyRate = 48000;
// Pictures wait this long for the sound device before the header goes out
// without sound.
constexpr Nanos kLongestWaitForSound = 10 * kSecond;
// 256 MiB of packets, the second bound on the wait for sound: AddFrame sends the header out when
// either this or the time above is reached.
constexpr size_t kLongestHeldBytes = size_t{256} << 20;
// The lossless picture: ZMBV, the palette and the pixels' entries. A frame
// is the blocks that changed since the one before, against the same block
// or one a pixel beside it, and the palette when it changed (a fade is
// that alone), through one zlib stream from the last key frame; a key
// frame, the whole picture, comes after this many frames.
constexpr int kFramesBetweenKeys = 300;
constexpr int kZlibLevel = 1;
constexpr int kBlockSearch = 1;

// A null name is an empty place, which FindEncoder passes over. The first name also goes into the
// error message, so it must be there wherever an encoder is looked up by name. The lossless choice
// names no sound encoder because OpenAudio picks the PCM one by sample width.
struct Choice {
  const char* muxer;
  const char* video[2];  // encoders by preference
  const char* audio[2];
  const char* what;  // for the error
};
constexpr Choice kLosslessChoice{"matroska", {"zmbv", nullptr}, {nullptr, nullptr}, "ZMBV"};
constexpr Choice kMp4Choice{"mp4", {"libx264", "libopenh264"}, {"aac", nullptr}, "H.264 and AAC"};
constexpr Choice kWebMChoice{"webm", {"libvpx-vp9", nullptr}, {"libopus", "opus"}, "VP9 and Opus"};

const Choice& ChoiceOf(VideoKind kind) {
  switch (kind) {
    case VideoKind::Mp4: return kMp4Choice;
    case VideoKind::WebM: return kWebMChoice;
    case VideoKind::Lossless: break;
  }
  return kLosslessChoice;
}

// The first name this FFmpeg was built with wins, so libopenh264 serves only where libx264 is
// absent. Null when none is there.
const AVCodec* FindEncoder(const char* const (&names)[2]) {
  for (const char* name : names)
    if (name)
      if (const AVCodec* codec = avcodec_find_encoder_by_name(name)) return codec;
  return nullptr;
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The muxer expects the count back or a negative error, so a short write is answered as an I/O
// error and not as a smaller count.
int WriteToFile(void* opaque, uint8_t* bytes, int count) {
  auto* file = static_cast<std::FILE*>(opaque);
  return std::fwrite(bytes, 1, static_cast<size_t>(count), file) == static_cast<size_t>(count) ? count : AVERROR(EIO);
}

int64_t SeekInFile(void* opaque, int64_t offset, int whence) {
  auto* file = static_cast<std::FILE*>(opaque);
  // This asks for the file's length, not for a move, so the position is put back before answering.
  if (whence & AVSEEK_SIZE) {
    const off_t here = ftello(file);
    if (fseeko(file, 0, SEEK_END) != 0) return AVERROR(EIO);
    const off_t size = ftello(file);
    fseeko(file, here, SEEK_SET);
    return size;
  }
  // AVSEEK_FORCE is a flag of FFmpeg's own that fseeko does not know, so it is masked off and the
  // plain whence remains.
  if (fseeko(file, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE) != 0) return AVERROR(EIO);
  return ftello(file);
}

// BT.601 limited range, as the lossy codecs expect by default.
uint8_t Luma(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  // The weights are in 256ths, 128 rounds, and 16 << 8 lifts black to 16. White gives (220 * 255 +
  // 128 + 4096) >> 8 = 235, the top of the limited range.
  return static_cast<uint8_t>((66 * r + 129 * g + 25 * b + 128 + (16 << 8)) >> 8);
}
// One pair of colour values for a block of two by two pixels, averaged by summing first and
// dividing once.
void Chroma(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint8_t& u, uint8_t& v) {
  const auto sum = [&](int shift) {
    return int((a >> shift) & 0xFF) + int((b >> shift) & 0xFF) + int((c >> shift) & 0xFF) + int((d >> shift) & 0xFF);
  };
  const int r = sum(16), g = sum(8), bl = sum(0);  // four pixels each
  // Four pixels in 256ths make the scale 1024, hence the shift by 10, with 512 to round and 128 <<
  // 10 as the centre. The weights of each row add up to zero, so any grey gives 128; pure blue
  // gives u = 240. The centre also keeps the sum positive before the shift.
  u = static_cast<uint8_t>((-38 * r - 74 * g + 112 * bl + 512 + (128 << 10)) >> 10);
  v = static_cast<uint8_t>((112 * r - 94 * g - 18 * bl + 512 + (128 << 10)) >> 10);
}

}  // namespace

// Everything the file needs, owned in one place: two encoders feed one muxer, which writes through
// io into file. A muxer takes no new stream after its header, so packets gather in held until the
// sound has opened or the wait for it is over.
struct VideoFile::State {
  VideoKind kind = VideoKind::Lossless;
  VideoSize size;
  int threads = 0;
  std::FILE* file = nullptr;
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* video = nullptr;
  AVStream* videoStream = nullptr;
  AVFrame* picture = nullptr;
  // One byte a pixel, an index into palette, in rows of size.width without padding.
  std::vector<uint8_t> canvas;
  std::array<uint32_t, 256> palette{};
  // In microseconds; -1 until the first picture.
  int64_t lastPicturePts = -1;
  Nanos lastPictureTime = 0;

  AVCodecContext* audio = nullptr;
  AVStream* audioStream = nullptr;
  audio::OutputFormat soundFormat;
  int frameBytes = 1;        // bytes of one sample of every channel, as the device plays
  int64_t nextSoundPts = 0;  // in the audio encoder's time base
  SwrContext* resampler = nullptr;
  // Gathers resampled sound until it fills a frame of the encoder's size. Null for lossless, as is
  // the resampler.
  AVAudioFifo* fifo = nullptr;
  bool soundRefused = false;  // opened too late, or a second time in another format

  bool headerWritten = false;
  std::deque<AVPacket*> held;  // packets in encoder time, before the header
  size_t heldBytes = 0;
  Nanos firstPictureTime = -1;
  std::string failure;  // the first write that failed

  // Also the clean-up after an Open that failed halfway, so each member may still be null.
  ~State() {
    for (AVPacket* packet : held) av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    swr_free(&resampler);
    if (fifo) av_audio_fifo_free(fifo);
    if (format) avformat_free_context(format);
    // The format context does not free an io that was handed to it. The buffer is freed through
    // io->buffer because libavformat may have replaced the one first allocated.
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    if (file) std::fclose(file);
  }

  // The first failure is kept, since later ones tend to follow from it. From then on Write drops
  // every packet.
  void Fail(const std::string& what, int code) {
    if (failure.empty()) failure = what + ": " + AvError(code);
  }

  bool OpenVideo(const Choice& choice, std::string& error);
  bool OpenAudio(const audio::OutputFormat& sound, std::string& error);
  void WriteHeader();
  void Write(AVPacket* packet, AVCodecContext* codec, AVStream* stream);
  void Drain(AVCodecContext* codec, AVStream* stream);
  void Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
  void FillPicture();
  void EncodeSoundFrames(bool flush);
};

VideoFile::VideoFile() : state_(std::make_unique<State>()) {}
VideoFile::~VideoFile() = default;

// Needs the format context to exist already, for the new stream and the muxer's flags. What was
// allocated before a failed return stays in the State, whose destructor frees it.
bool VideoFile::State::OpenVideo(const Choice& choice, std::string& error) {
  const AVCodec* codec = FindEncoder(choice.video);
  if (!codec) {
    error = std::string("this FFmpeg has no ") + choice.what + " encoder (" + choice.video[0] + ")";
    return false;
  }
  video = avcodec_alloc_context3(codec);
  picture = av_frame_alloc();
  videoStream = avformat_new_stream(format, nullptr);
  if (!video || !picture || !videoStream) {
    error = "out of memory";
    return false;
  }
  video->width = size.width;
  video->height = size.height;
  video->time_base = kMicroseconds;
  // Only a guide for the rate control: the frames carry their own times.
  video->framerate = AVRational{70086, 1000};
  video->sample_aspect_ratio = AVRational{1, 1};
  video->thread_count = threads;
  if (kind == VideoKind::Lossless) {
    video->pix_fmt = AV_PIX_FMT_PAL8;
    video->keyint_min = kFramesBetweenKeys;
    video->gop_size = kFramesBetweenKeys;
    video->compression_level = kZlibLevel;
    video->me_range = kBlockSearch;
  } else {
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->gop_size = 700;  // a key frame every ten seconds or so
    if (kind == VideoKind::Mp4) {
      // An encoder without such an option refuses it and the result is not looked at, so the same
      // lines serve both H.264 encoders.
      av_opt_set(video->priv_data, "preset", "veryfast", 0);
      av_opt_set(video->priv_data, "crf", "20", 0);
    } else {
      av_opt_set(video->priv_data, "deadline", "realtime", 0);
      av_opt_set_int(video->priv_data, "cpu-used", 8, 0);
      av_opt_set_int(video->priv_data, "row-mt", 1, 0);
      av_opt_set_int(video->priv_data, "crf", 32, 0);
      // For libvpx a bit rate of zero beside crf means constant quality, with no ceiling on the
      // rate.
      video->bit_rate = 0;
    }
  }
  // Some containers keep the codec's setup data in their own header and not in the key frames. The
  // encoder must know this before it is opened.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int code = avcodec_open2(video, codec, nullptr); code < 0) {
    error = std::string("the ") + codec->name + " encoder will not open: " + AvError(code);
    return false;
  }
  // Only after the open, when the encoder has produced its setup data.
  avcodec_parameters_from_context(videoStream->codecpar, video);
  // A wish only: avformat_write_header may put another base in its place, which is why Write
  // rescales each packet.
  videoStream->time_base = kMicroseconds;
  picture->format = video->pix_fmt;
  picture->width = size.width;
  picture->height = size.height;
  if (av_frame_get_buffer(picture, 0) < 0) {
    error = "out of memory";
    return false;
  }
  canvas.assign(size_t(size.width) * size.height, 0);
  return true;
}

// Takes over `file` at once: from here the State closes it, also when Open fails. Nothing is
// written yet; that starts with WriteHeader.
bool VideoFile::Open(std::FILE* file, VideoKind kind, VideoSize size, int threads, std::string& error) {
  State& s = *state_;
  s.file = file;
  s.kind = kind;
  s.size = size;
  s.threads = threads;
  const Choice& choice = ChoiceOf(kind);
  if (avformat_alloc_output_context2(&s.format, nullptr, choice.muxer, nullptr) < 0 || !s.format) {
    error = std::string("this FFmpeg cannot write ") + choice.muxer + " files";
    return false;
  }
  constexpr int kBufferBytes = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  s.io = buffer ? avio_alloc_context(buffer, kBufferBytes, 1, file, nullptr, WriteToFile, SeekInFile) : nullptr;
  if (!s.io) {
    // The buffer belongs to io only once io exists; until then it is freed here, and a null one
    // does no harm.
    av_free(buffer);
    error = "out of memory";
    return false;
  }
  s.format->pb = s.io;
  // Tells libavformat that pb belongs to the caller and is not to be closed by it.
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (!s.OpenVideo(choice, error)) return false;
  // The audio encoder is looked for now, so that a missing one is said at
  // the start and not when the sound opens.
  if (kind != VideoKind::Lossless && !FindEncoder(choice.audio)) {
    error = std::string("this FFmpeg has no ") + choice.what + " encoder (" + choice.audio[0] + ")";
    return false;
  }
  return true;
}

// Points at pixels only after Open has sized the canvas. The caller draws here and sets the
// palette before each AddFrame, which reads both.
uint8_t* VideoFile::Canvas() { return state_->canvas.data(); }
uint32_t* VideoFile::Palette() { return state_->palette.data(); }

void VideoFile::State::FillPicture() {
  // The encoder may still hold a reference to the last picture's buffers. This gives the frame its
  // own copy in that case, so that drawing the next picture does not change the earlier one.
  if (av_frame_make_writable(picture) < 0) return;
  const int w = size.width, h = size.height;
  if (kind == VideoKind::Lossless) {
    // Row by row, because the frame's rows may be padded: linesize can be larger than the width.
    for (int y = 0; y < h; ++y)
      std::memcpy(picture->data[0] + size_t(y) * picture->linesize[0], canvas.data() + size_t(y) * w, size_t(w));
    // FFmpeg's palettes are 0xAARRGGBB words.
    auto* colours = reinterpret_cast<uint32_t*>(picture->data[1]);
    for (size_t i = 0; i < palette.size(); ++i) colours[i] = 0xFF000000u | palette[i];
    return;
  }
  // The lossy codecs take one colour value for two by two pixels, so two rows are looked up in the
  // palette at a time. Width and height must be even here, or the last pair would reach past the
  // canvas.
  std::vector<uint32_t> row0(static_cast<size_t>(w)), row1(static_cast<size_t>(w));
  for (int y = 0; y < h; y += 2) {
    const uint8_t* entries0 = canvas.data() + size_t(y) * w;
    const uint8_t* entries1 = entries0 + w;
    for (int x = 0; x < w; ++x) {
      row0[size_t(x)] = palette[entries0[x]];
      row1[size_t(x)] = palette[entries1[x]];
    }
    uint8_t* luma0 = picture->data[0] + size_t(y) * picture->linesize[0];
    uint8_t* luma1 = luma0 + picture->linesize[0];
    uint8_t* u = picture->data[1] + size_t(y / 2) * picture->linesize[1];
    uint8_t* v = picture->data[2] + size_t(y / 2) * picture->linesize[2];
    for (int x = 0; x < w; x += 2) {
      luma0[x] = Luma(row0[x]);
      luma0[x + 1] = Luma(row0[x + 1]);
      luma1[x] = Luma(row1[x]);
      luma1[x + 1] = Luma(row1[x + 1]);
      Chroma(row0[x], row0[x + 1], row1[x], row1[x + 1], u[x / 2], v[x / 2]);
    }
  }
}

void VideoFile::State::WriteHeader() {
  // Set before the held packets go out: Write would otherwise put each one back in the queue and
  // the loop below would not end. It also stays set when the header fails, so that it is not tried
  // twice.
  headerWritten = true;
  if (const int code = avformat_write_header(format, nullptr); code < 0) {
    Fail("the header cannot be written", code);
    return;
  }
  while (!held.empty()) {
    AVPacket* packet = held.front();
    held.pop_front();
    // Write marked each held packet with its stream's index, which now tells which encoder's time
    // base it is in. Without a sound stream they are all pictures.
    const bool sound = audioStream && packet->stream_index == audioStream->index;
    Write(packet, sound ? audio : video, sound ? audioStream : videoStream);
    av_packet_free(&packet);
  }
  heldBytes = 0;
}

// Where the packets of both encoders meet: held back before the header, handed to the muxer after
// it. After a failure they are dropped.
void VideoFile::State::Write(AVPacket* packet, AVCodecContext* codec, AVStream* stream) {
  if (!failure.empty()) return;
  if (!headerWritten) {
    packet->stream_index = stream->index;
    // A clone, because Drain lets go of its packet as soon as this returns. The times stay in the
    // encoder's base, as the stream's is not final before the header.
    held.push_back(av_packet_clone(packet));
    heldBytes += static_cast<size_t>(packet->size);
    return;
  }
  // In Matroska's milliseconds a picture at 14268 microseconds lands at 14.
  av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
  packet->stream_index = stream->index;
  // The muxer puts the two streams in order of time and takes over the packet's reference, leaving
  // it blank, so the unref in Drain does no harm.
  if (const int code = av_interleaved_write_frame(format, packet); code < 0) Fail("a write failed", code);
}

void VideoFile::State::Drain(AVCodecContext* codec, AVStream* stream) {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return;
  // One frame may give no packet or several. The loop ends when the encoder wants more input or
  // has been flushed to its end.
  while (avcodec_receive_packet(codec, packet) == 0) {
    Write(packet, codec, stream);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
}

// A null frame tells the encoder that no more will come, and the drain then brings out what it
// held back. AVERROR_EOF only says that it was flushed before. Draining after each frame keeps the
// encoder ready to accept the next.
void VideoFile::State::Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  if (const int code = avcodec_send_frame(codec, frame); code < 0 && code != AVERROR_EOF) {
    Fail("the encoder failed", code);
    return;
  }
  Drain(codec, stream);
}

void VideoFile::AddFrame(Nanos time) {
  State& s = *state_;
  // Nanoseconds to the encoder's microseconds. After a picture at 14268 the next must be at 15268
  // or later, or it is dropped.
  const int64_t pts = time / 1000;
  // Matroska keeps milliseconds: two pictures in one would collide.
  if (s.lastPicturePts >= 0 && pts < s.lastPicturePts + 1000) return;
  s.FillPicture();
  s.picture->pts = pts;
  s.lastPicturePts = pts;
  s.lastPictureTime = time;
  if (s.firstPictureTime < 0) s.firstPictureTime = time;
  s.Encode(s.video, s.videoStream, s.picture);
  // Checked after encoding, so that this picture's packets count too and go out with the others
  // that were held.
  if (!s.headerWritten && (time - s.firstPictureTime >= kLongestWaitForSound || s.heldBytes >= kLongestHeldBytes))
    s.WriteHeader();
}

// Must run before the header is written, as it adds a stream. Lossless keeps the device's rate,
// width and channels; the lossy codecs get stereo at kLossyRate.
bool VideoFile::State::OpenAudio(const audio::OutputFormat& sound, std::string& error) {
  const Choice& choice = ChoiceOf(kind);
  const AVCodec* codec = kind == VideoKind::Lossless
                             ? avcodec_find_encoder(sound.sixteenBit ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_PCM_U8)
                             : FindEncoder(choice.audio);
  if (!codec) {
    error = "no sound encoder";
    return false;
  }
  audio = avcodec_alloc_context3(codec);
  audioStream = avformat_new_stream(format, nullptr);
  if (!audio || !audioStream) {
    error = "out of memory";
    return false;
  }
  const bool lossless = kind == VideoKind::Lossless;
  const int channels = sound.stereo ? 2 : 1;
  av_channel_layout_default(&audio->ch_layout, lossless ? channels : 2);
  audio->sample_rate = lossless ? static_cast<int>(sound.rate) : kLossyRate;
  // The lossy encoders differ in the sample format they take, so the first one the encoder lists
  // is used and the resampler converts to it.
  audio->sample_fmt = lossless ? (sound.sixteenBit ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_U8) : codec->sample_fmts[0];
  // One tick a sample, so nextSoundPts simply counts samples.
  audio->time_base = AVRational{1, audio->sample_rate};
  if (!lossless) audio->bit_rate = 160'000;
  if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int code = avcodec_open2(audio, codec, nullptr); code < 0) {
    error = std::string("the ") + codec->name + " encoder will not open: " + AvError(code);
    return false;
  }
  avcodec_parameters_from_context(audioStream->codecpar, audio);
  audioStream->time_base = audio->time_base;
  if (!lossless) {
    AVChannelLayout in;
    av_channel_layout_default(&in, channels);
    // Rate, sample format and channels are converted in one step, so mono sound becomes stereo
    // here too.
    const int code = swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, kLossyRate, &in,
                                         sound.sixteenBit ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_U8,
                                         static_cast<int>(sound.rate), 0, nullptr);
    // Room for one second to begin with; the fifo grows when more is written.
    fifo = av_audio_fifo_alloc(audio->sample_fmt, 2, kLossyRate);
    if (code < 0 || swr_init(resampler) < 0 || !fifo) {
      error = "the sound cannot be resampled";
      return false;
    }
  }
  return true;
}

void VideoFile::SoundOpened(const audio::OutputFormat& format, Nanos openedAt) {
  State& s = *state_;
  if (s.soundRefused) return;
  // The opening time as a count of samples: 1.5 seconds at 48000 is 72000. This sets the sound
  // against the pictures, which run on the same clock.
  const auto SamplePts = [&](int rate) {
    return static_cast<int64_t>(std::llround(double(openedAt) * rate / kSecond));
  };
  if (s.audio) {
    // Opened again: the same format goes on where this opening begins.
    if (format.rate == s.soundFormat.rate && format.stereo == s.soundFormat.stereo &&
        format.sixteenBit == s.soundFormat.sixteenBit) {
      // Skips the time the device was closed, and never goes back. After two seconds of sound from
      // 0 at 48000, reopening at three seconds moves on from 96000 to 144000, leaving a gap of one
      // second.
      s.nextSoundPts = std::max(s.nextSoundPts, SamplePts(s.audio->sample_rate));
      return;
    }
    std::fprintf(stderr, "zelto: the sound device opened again in another format; the video keeps the first\n");
    s.soundRefused = true;
    return;
  }
  if (s.headerWritten) {
    std::fprintf(stderr, "zelto: the sound device opened after the video's first seconds; the video has no sound\n");
    s.soundRefused = true;
    return;
  }
  std::string error;
  if (!s.OpenAudio(format, error)) {
    std::fprintf(stderr, "zelto: the video has no sound: %s\n", error.c_str());
    // Null again, which is how AddSound sees that there is no sound to encode.
    avcodec_free_context(&s.audio);
    s.soundRefused = true;
    return;
  }
  s.soundFormat = format;
  // From 1 for 8-bit mono to 4 for 16-bit stereo.
  s.frameBytes = (format.stereo ? 2 : 1) * (format.sixteenBit ? 2 : 1);
  s.nextSoundPts = SamplePts(s.audio->sample_rate);
  // Both streams are known now, so the wait is over and the held pictures go out.
  s.WriteHeader();
}

// Cuts the fifo into frames of the size the encoder demands. With 2500 samples and frames of 1024,
// two go out and 452 wait for more sound; with `flush` those go out as well, filled up with 572 of
// silence.
void VideoFile::State::EncodeSoundFrames(bool flush) {
  // An encoder that takes any length gives 0 here, and 1024 is used.
  const int frameSize = audio->frame_size > 0 ? audio->frame_size : 1024;
  while (av_audio_fifo_size(fifo) >= frameSize || (flush && av_audio_fifo_size(fifo) > 0)) {
    AVFrame* frame = av_frame_alloc();
    if (!frame) return;
    frame->nb_samples = frameSize;
    frame->format = audio->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout);
    frame->sample_rate = audio->sample_rate;
    if (av_frame_get_buffer(frame, 0) < 0) {
      av_frame_free(&frame);
      return;
    }
    // Silence first, so that a read shorter than the frame leaves a quiet tail and not stray
    // memory.
    av_samples_set_silence(frame->data, 0, frameSize, audio->ch_layout.nb_channels, audio->sample_fmt);
    const int got = av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), frameSize);
    frame->pts = nextSoundPts;
    // By the whole frame, padding included, as that is the length the encoder was given.
    nextSoundPts += frameSize;
    (void)got;
    Encode(audio, audioStream, frame);
    av_frame_free(&frame);
  }
}

void VideoFile::AddSound(const uint8_t* bytes, size_t count) {
  State& s = *state_;
  if (!s.audio || s.soundRefused || !s.failure.empty()) return;
  // Only whole samples of every channel are taken: 1023 bytes of 16-bit stereo give 255, and the
  // last 3 bytes are left out.
  const int samples = static_cast<int>(count / static_cast<size_t>(s.frameBytes));
  if (samples == 0) return;
  // PCM takes runs of any length in the device's own layout, so they go to the encoder without
  // resampler or fifo.
  if (s.kind == VideoKind::Lossless) {
    AVFrame* frame = av_frame_alloc();
    if (!frame) return;
    frame->nb_samples = samples;
    frame->format = s.audio->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &s.audio->ch_layout);
    frame->sample_rate = s.audio->sample_rate;
    if (av_frame_get_buffer(frame, 0) == 0) {
      std::memcpy(frame->data[0], bytes, size_t(samples) * s.frameBytes);
      frame->pts = s.nextSoundPts;
      s.nextSoundPts += samples;
      s.Encode(s.audio, s.audioStream, frame);
    }
    av_frame_free(&frame);
    return;
  }
  // An upper bound that includes what the resampler still holds from earlier runs; `made` is the
  // true number.
  const int room = swr_get_out_samples(s.resampler, samples);
  // One pointer a channel for planar sample formats; a packed format uses the first alone. The
  // samples are one block that starts at out[0], so freeing that frees both.
  std::vector<uint8_t*> out(2, nullptr);
  if (av_samples_alloc(out.data(), nullptr, 2, room, s.audio->sample_fmt, 0) < 0) return;
  const uint8_t* in[1] = {bytes};
  const int made = swr_convert(s.resampler, out.data(), room, in, samples);
  if (made > 0) av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(out.data()), made);
  av_freep(&out[0]);
  s.EncodeSoundFrames(false);
}

// The order matters: the pictures and then the sound are flushed through their encoders, the
// trailer follows the last packet, and the close comes after the trailer. Call it once, as the
// last use of the file.
bool VideoFile::Finish(Nanos end, std::string& error) {
  State& s = *state_;
  // The last picture again at the end, so that the file lasts until then.
  if (s.lastPicturePts >= 0 && end / 1000 >= s.lastPicturePts + 1000) AddFrame(end);
  s.Encode(s.video, s.videoStream, nullptr);
  if (s.audio && !s.soundRefused) {
    if (s.resampler) {
      // No new input: this asks only for what the resampler has kept back. The null input below
      // draws it out, and it must be in the fifo before the last frames are cut.
      const int room = swr_get_out_samples(s.resampler, 0);
      std::vector<uint8_t*> out(2, nullptr);
      if (room > 0 && av_samples_alloc(out.data(), nullptr, 2, room, s.audio->sample_fmt, 0) >= 0) {
        const int made = swr_convert(s.resampler, out.data(), room, nullptr, 0);
        if (made > 0) av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(out.data()), made);
        av_freep(&out[0]);
      }
      s.EncodeSoundFrames(true);
    }
    s.Encode(s.audio, s.audioStream, nullptr);
  }
  // A run that ended before the sound opened or the wait was over still has all its packets held.
  // They go out now, ahead of the trailer.
  if (!s.headerWritten) s.WriteHeader();
  if (s.failure.empty())
    if (const int code = av_write_trailer(s.format); code < 0) s.Fail("the end cannot be written", code);
  // Empties FFmpeg's buffer into the C file, which fclose then empties to the disk.
  avio_flush(s.io);
  const bool closed = std::fclose(s.file) == 0;
  // Keeps the destructor from closing it a second time.
  s.file = nullptr;
  if (!closed && s.failure.empty()) s.failure = "the file cannot be closed";
  error = s.failure;
  return s.failure.empty();
}

}  // namespace platform
