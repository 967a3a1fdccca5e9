// The sound device: libxmp plays S3M modules into one output of the sound
// card's settings (rate, mono or stereo, 8 or 16 bits). The window backend
// pulls samples from FillSound on its audio thread; the headless backend
// renders, at each retrace, exactly the samples of the virtual time that
// passed. libxmp is not thread-safe, so the player, its output and the VU
// levels live under one lock. What the device plays can be listened to (the
// harness records it as a WAV file).
#include <xmp.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/machine/machine.h"

namespace platform {

namespace {

// libxmp's effect numbers for the S3M commands that decide whether a note
// in the pattern starts a new note, and when.
constexpr int kXmpTonePortamento = 0x03;        // G: glides to the note instead
constexpr int kXmpTonePortaVolumeSlide = 0x05;  // L: likewise
constexpr int kXmpExtended = 0x0e;              // S: SDx delays the note by x ticks
constexpr int kXmpNoteDelay = 0xd;
constexpr int kFullVolume = 64;

// "SCRM" at offset 44 marks a Scream Tracker 3 module, the only kind the
// S3M player takes.
constexpr uint32_t kS3mSignatureOffset = 44;
constexpr char kS3mSignature[] = "SCRM";

// The level each channel's VU bar shows, kept per player tick.
struct VuLevels {
  uint8_t level[audio::kMaxChannels] = {};  // before the global volume
  uint8_t shown[audio::kMaxChannels] = {};  // scaled by the global volume
  uint16_t channelCount = 0;
};

struct Device {
  std::mutex lock;
  bool open = false;
  bool virtualTime = false;
  audio::OutputFormat format;
  uint32_t frameBytes = 1;  // bytes of one sample frame (all channels)
  xmp_context player = nullptr;
  bool loaded = false;
  bool playing = false;
  uint16_t moduleChannels = 0;
  std::vector<uint8_t> tick;  // the output of the tick being played
  size_t tickPosition = 0;
  VuLevels vu;
  Nanos openedAt = 0;
  Nanos longestFill = 0;  // the longest a host callback took, waiting for the lock included
  Nanos fillCpu = 0;      // processor time the host callbacks took
  bool awaitingFirstOutput = false;
  Nanos firstOutputAt = -1;     // when the playing module's first samples went out
  uint64_t framesRendered = 0;  // virtual time: frames played since the device opened
  std::vector<uint8_t> scratch;
  const SoundListener* listener = nullptr;
};

Device device;

Nanos ThreadCpuTime() { return backend ? backend->ThreadCpuTime() : 0; }

uint8_t Silence() { return device.format.sixteenBit ? 0 : 0x80; }

int XmpFormat(const audio::OutputFormat& format) {
  int flags = 0;
  if (!format.sixteenBit) flags |= XMP_FORMAT_8BIT | XMP_FORMAT_UNSIGNED;
  if (!format.stereo) flags |= XMP_FORMAT_MONO;
  return flags;
}

// Whether the pattern event this channel plays starts a note at this tick:
// a note (not a key-off or cut) without a tone portamento, at tick 0 or at
// the tick a note delay names.
bool NoteStartsAt(const xmp_event& event, int tick) {
  if (event.note == 0 || event.note > 0x80) return false;
  int startTick = 0;
  for (const auto& [effect, parameter] : {std::pair{event.fxt, event.fxp}, std::pair{event.f2t, event.f2p}}) {
    if (effect == kXmpTonePortamento || effect == kXmpTonePortaVolumeSlide) return false;
    if (effect == kXmpExtended && (parameter >> 4) == kXmpNoteDelay) startTick = parameter & 0x0F;
  }
  return tick == startTick;
}

// libxmp reports each channel's volume already scaled by the global volume;
// the level is kept before that scaling, so the volume is taken back to its
// own scale (exact at global volume 64, otherwise the smallest volume that
// libxmp would report the same way).
int ChannelVolume(int reported, int globalVolume) {
  if (globalVolume >= kFullVolume) return std::min(reported, kFullVolume);
  if (globalVolume <= 0) return 0;
  return std::min((reported * kFullVolume + globalVolume - 1) / globalVolume, kFullVolume);
}

void UpdateVuLevels(const xmp_frame_info& info) {
  const int globalVolume = std::clamp(info.volume, 0, kFullVolume);
  device.vu.channelCount = device.moduleChannels;
  for (int c = 0; c < device.moduleChannels; ++c) {
    const xmp_channel_info& channel = info.channel_info[c];
    const int volume = ChannelVolume(channel.volume, globalVolume);
    int level = device.vu.level[c];
    if (NoteStartsAt(channel.event, info.frame)) {
      level = volume;
    } else {
      level = std::min(std::max(level - 1, 0), volume);
    }
    device.vu.level[c] = static_cast<uint8_t>(level);
    device.vu.shown[c] = static_cast<uint8_t>(level * globalVolume / kFullVolume);
  }
}

void ClearVuLevels() { device.vu = VuLevels{}; }

// One player tick into the tick buffer; the player stops when libxmp has
// nothing more to play.
void PlayTickLocked() {
  device.tick.clear();
  device.tickPosition = 0;
  if (!device.playing) return;
  if (xmp_play_frame(device.player) != 0) {
    device.playing = false;
    ClearVuLevels();
    return;
  }
  xmp_frame_info info;
  xmp_get_frame_info(device.player, &info);
  if (device.awaitingFirstOutput) {
    device.awaitingFirstOutput = false;
    device.firstOutputAt = backend ? backend->Clock() : machine.now;
  }
  const auto* samples = static_cast<const uint8_t*>(info.buffer);
  device.tick.assign(samples, samples + std::max(info.buffer_size, 0));
  UpdateVuLevels(info);
}

void FillLocked(uint8_t* out, size_t bytes) {
  while (bytes > 0) {
    if (device.tickPosition == device.tick.size()) PlayTickLocked();
    if (device.tick.empty()) {
      std::memset(out, Silence(), bytes);
      return;
    }
    const size_t count = std::min(bytes, device.tick.size() - device.tickPosition);
    std::memcpy(out, device.tick.data() + device.tickPosition, count);
    device.tickPosition += count;
    out += count;
    bytes -= count;
  }
}

void StopLocked() {
  if (device.playing) xmp_end_player(device.player);
  device.playing = false;
  device.tick.clear();
  device.tickPosition = 0;
  ClearVuLevels();
}

void FreeModuleLocked() {
  StopLocked();
  if (device.loaded) xmp_release_module(device.player);
  device.loaded = false;
  device.moduleChannels = 0;
}

bool IsS3m(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= kS3mSignatureOffset + 4 &&
         std::memcmp(bytes.data() + kS3mSignatureOffset, kS3mSignature, 4) == 0;
}

}  // namespace

void FillSound(uint8_t* out, size_t bytes) {
  const Nanos start = backend ? backend->Clock() : 0;
  const Nanos cpuStart = ThreadCpuTime();
  std::lock_guard guard(device.lock);
  if (!device.open) {
    std::memset(out, Silence(), bytes);
    return;
  }
  FillLocked(out, bytes);
  if (device.listener) device.listener->played(out, bytes);
  if (!device.virtualTime) {
    device.longestFill = std::max(device.longestFill, backend->Clock() - start);
    device.fillCpu += ThreadCpuTime() - cpuStart;
  }
}

namespace {

// At each retrace start, on a device without a host behind it: the samples
// of the virtual time up to now.
void RenderVirtualSound() {
  const Nanos now = machine.now;
  uint64_t frames = 0;
  {
    std::lock_guard guard(device.lock);
    if (!device.open || !device.virtualTime || now <= device.openedAt) return;
    const auto target = static_cast<uint64_t>((now - device.openedAt) / 1000 * device.format.rate / 1'000'000);
    if (target <= device.framesRendered) return;
    frames = target - device.framesRendered;
    device.framesRendered = target;
  }
  device.scratch.resize(frames * device.frameBytes);
  FillSound(device.scratch.data(), device.scratch.size());
}

}  // namespace

void SetSoundListener(const SoundListener* listener) {
  std::lock_guard guard(device.lock);
  device.listener = listener;
}

audio::Result LoadModuleBytes(std::string_view fileName, const std::vector<uint8_t>& bytes) {
  using audio::Failure;
  std::lock_guard guard(device.lock);
  FreeModuleLocked();
  if (!IsS3m(bytes)) return {Failure::InvalidModule, std::string(fileName) + " is not an S3M module"};
  const int error = xmp_load_module_from_memory(device.player, bytes.data(), static_cast<long>(bytes.size()));
  if (error == -XMP_ERROR_SYSTEM) return {Failure::OutOfMemory, std::string(fileName)};
  if (error != 0) return {Failure::InvalidModule, std::string(fileName)};
  xmp_module_info info;
  xmp_get_module_info(device.player, &info);
  device.loaded = true;
  device.moduleChannels = static_cast<uint16_t>(std::clamp(info.mod->chn, 0, audio::kMaxChannels));
  return {};
}

Nanos FirstSamplesOfPlayAt() {
  std::lock_guard guard(device.lock);
  return device.firstOutputAt;
}

Nanos LongestSoundFill() {
  std::lock_guard guard(device.lock);
  return device.longestFill;
}

Nanos SoundFillCpu() {
  std::lock_guard guard(device.lock);
  return device.fillCpu;
}

void PlaySoundTick() {
  std::lock_guard guard(device.lock);
  PlayTickLocked();
}

namespace audio {

bool DevicePresent() { return settings.soundPresent && backend && backend->SoundDevicePresent(); }

Result Open(const OutputFormat& format) {
  if (format.rate < kMinRate || format.rate > kMaxRate) return {Failure::BadRate, std::to_string(format.rate) + " Hz"};
  // A host whose device exists but will not open says why in OpenSound.
  if (!settings.soundPresent || !backend) return {Failure::NoDevice, {}};
  Close();
  xmp_context player = xmp_create_context();
  if (!player) return {Failure::OutOfMemory, {}};
  {
    std::lock_guard guard(device.lock);
    device.player = player;
    device.format = format;
    device.frameBytes = (format.stereo ? 2 : 1) * (format.sixteenBit ? 2 : 1);
    device.virtualTime = !backend->RealTime();
    device.openedAt = machine.now;
    device.framesRendered = 0;
    device.open = true;
  }
  if (device.virtualTime) AddRetraceHook(RetraceEdge::Start, RenderVirtualSound);
  // The host's audio thread may call FillSound as soon as the device opens,
  // so the lock is not held here.
  Result opened = backend->OpenSound(format);
  if (!opened) {
    Close();
    return opened;
  }
  // Nothing plays before the first Play, so a recording misses no music.
  std::lock_guard guard(device.lock);
  if (device.listener) device.listener->opened(format);
  return opened;
}

void Play() {
  std::lock_guard guard(device.lock);
  if (!device.loaded) return;
  StopLocked();
  // The rate was checked when the device opened, so libxmp takes it.
  device.playing = xmp_start_player(device.player, static_cast<int>(device.format.rate), XmpFormat(device.format)) == 0;
  device.vu.channelCount = device.playing ? device.moduleChannels : 0;
  device.awaitingFirstOutput = device.playing;
  device.firstOutputAt = -1;
}

void Stop() {
  std::lock_guard guard(device.lock);
  StopLocked();
}

void FreeModule() {
  std::lock_guard guard(device.lock);
  FreeModuleLocked();
}

void Close() {
  {
    std::lock_guard guard(device.lock);
    if (!device.open) return;
    device.open = false;
  }
  // The host's audio thread has ended when CloseSound returns.
  if (backend) backend->CloseSound();
  std::lock_guard guard(device.lock);
  FreeModuleLocked();
  xmp_free_context(device.player);
  device.player = nullptr;
  if (device.listener) device.listener->closed();
}

void Snapshot(ChannelLevels& levels) {
  std::lock_guard guard(device.lock);
  levels.channelCount = device.vu.channelCount;
  std::copy(std::begin(device.vu.shown), std::end(device.vu.shown), std::begin(levels.level));
}

}  // namespace audio

}  // namespace platform
