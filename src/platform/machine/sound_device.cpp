// The sound device: libxmp plays S3M modules into one output of the sound
// card's settings (rate, mono or stereo, 8 or 16 bits). The window backend
// pulls samples from FillSound on its audio thread; the headless backend
// renders, at each retrace, exactly the samples of the virtual time that
// passed. libxmp is not thread-safe, so the player, its output and the VU
// levels live under one lock. libxmp always mixes 16-bit samples; the
// global volume is applied to them (see s3m_global_volume.h) before they
// take the device's format. What the device plays can be listened to (the
// harness records it as a WAV file).
#include <xmp.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/s3m_global_volume.h"

namespace platform {

namespace {

// libxmp's effect numbers for the S3M commands that decide whether a note
// in the pattern starts a new note, and when.
constexpr int kXmpTonePortamento = 0x03;        // G: glides to the note instead
constexpr int kXmpTonePortaVolumeSlide = 0x05;  // L: likewise
constexpr int kXmpExtended = 0x0e;              // S: SDx delays the note by x ticks
constexpr int kXmpNoteDelay = 0xd;
constexpr int kXmpNoteCut = 0xc;  // SCx cuts the note at tick x
// The volume slides: D, and the two that slide with it.
constexpr int kXmpVolumeSlide = 0x0a;         // D
constexpr int kXmpVibratoVolumeSlide = 0x06;  // K
constexpr int kFullVolume = 64;

// "SCRM" at offset 44 marks a Scream Tracker 3 module, the only kind the
// S3M player takes.
constexpr uint32_t kS3mSignatureOffset = 44;
constexpr char kS3mSignature[] = "SCRM";

// The level each channel's VU bar shows, kept per player tick, and what
// tells a sample's end from a lowered volume: libxmp reports 0 for a
// channel whose one-shot sample has ended and leaves its position where it
// last was, while a live voice moves on even at volume 0. From a sample's
// end on, the channel's volume is followed here from the pattern.
struct VuLevels {
  uint8_t level[audio::kMaxChannels] = {};   // before the global volume
  uint8_t shown[audio::kMaxChannels] = {};   // scaled by the global volume
  uint8_t volume[audio::kMaxChannels] = {};  // the channel's volume
  uint8_t slide[audio::kMaxChannels] = {};   // the last volume slide's parameter, for D00
  unsigned position[audio::kMaxChannels] = {};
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
  S3mPlan plan;                            // of the loaded module
  std::vector<uint8_t> instrumentVolumes;  // the default volume of each instrument, from 1
  int globalVolume = kFullGlobalVolume;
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
  // Who listens to what it plays (a WAV recording, a video).
  std::vector<const SoundListener*> listeners;
};

Device device;

Nanos ThreadCpuTime() { return backend ? backend->ThreadCpuTime() : 0; }

uint8_t Silence() { return device.format.sixteenBit ? 0 : 0x80; }

// libxmp mixes signed 16-bit samples, in mono or stereo as the device plays.
int XmpFormat(const audio::OutputFormat& format) { return format.stereo ? 0 : XMP_FORMAT_MONO; }

// a / b rounded down, as a shift would.
int FloorDivide(int a, int b) { return (a >= 0 ? a : a - b + 1) / b; }

// The tick's samples scaled by the global volume and the mixing volume, in
// the device's format; what the mixing volume lifts past 16 bits is cut
// there. An 8-bit sample is the top byte of the 16-bit one plus 80h, which
// is what libxmp's own 8-bit output gives.
void StoreTick(const int16_t* samples, size_t count) {
  const int mixing = device.format.cardMixes ? kUsualMixingVolume : device.plan.mixingVolume;
  const int scale = device.globalVolume * mixing;
  constexpr int kUnity = kFullGlobalVolume * kUsualMixingVolume;
  const bool eightBit = !device.format.sixteenBit;
  device.tick.resize(count * (eightBit ? 1 : 2));
  for (size_t i = 0; i < count; ++i) {
    const int sample = std::clamp(FloorDivide(samples[i] * scale, kUnity), -32768, 32767);
    if (eightBit) {
      device.tick[i] = static_cast<uint8_t>((sample >> 8) + 0x80);
    } else {
      device.tick[2 * i] = static_cast<uint8_t>(sample & 0xFF);
      device.tick[2 * i + 1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
    }
  }
}

// A V takes effect at the first tick of its row.
void FollowGlobalVolume(const xmp_frame_info& info) {
  if (info.frame != 0) return;
  const auto set = device.plan.setAtRow.find(GlobalVolumeRowKey(info.pattern, info.row));
  if (set != device.plan.setAtRow.end()) device.globalVolume = set->second;
}

// The tick at which the pattern event takes effect: 0, or the tick a note
// delay (SDx) names.
int EventTick(const xmp_event& event) {
  for (const auto& [effect, parameter] : {std::pair{event.fxt, event.fxp}, std::pair{event.f2t, event.f2p}})
    if (effect == kXmpExtended && (parameter >> 4) == kXmpNoteDelay) return parameter & 0x0F;
  return 0;
}

// Whether the pattern event this channel plays starts a note at this tick:
// a note (not a key-off or cut) without a tone portamento, at its tick.
bool NoteStartsAt(const xmp_event& event, int tick) {
  if (event.note == 0 || event.note > 0x80) return false;
  for (const uint8_t effect : {event.fxt, event.f2t})
    if (effect == kXmpTonePortamento || effect == kXmpTonePortaVolumeSlide) return false;
  return tick == EventTick(event);
}

bool IsVolumeSlide(int effect) {
  return effect == kXmpVolumeSlide || effect == kXmpVibratoVolumeSlide || effect == kXmpTonePortaVolumeSlide;
}

// A volume slide at this tick, as the tracker reads Dxy: DxF (x > 0) slides
// up by x and DFy (y > 0) down by y at tick 0 only; Dx0 slides up by x and
// D0y (or any other Dxy) down by y at every tick but the first.
int SlideStep(uint8_t parameter, int tick) {
  const int up = parameter >> 4, down = parameter & 0x0F;
  if (down == 0x0F && up != 0) return tick == 0 ? up : 0;
  if (up == 0x0F && down != 0) return tick == 0 ? -down : 0;
  if (tick == 0) return 0;
  return down != 0 ? -down : up;
}

// The channel's volume after a one-shot sample has ended, where libxmp no
// longer reports it: an instrument number sets the instrument's default
// volume, then the volume column its own, at the event's tick; a volume
// slide (D, K, L) and a note cut (SCx) act as they would on a sounding
// note.
int VolumeAfterSampleEnd(const xmp_event& event, int volume, uint8_t slide, int tick) {
  if (tick == EventTick(event)) {
    if (event.ins > 0 && event.ins < device.instrumentVolumes.size()) volume = device.instrumentVolumes[event.ins];
    if (event.vol > 0) volume = event.vol - 1;  // libxmp keeps the volume column plus 1, 0 for none
  }
  for (const auto& [effect, parameter] : {std::pair{event.fxt, event.fxp}, std::pair{event.f2t, event.f2p}}) {
    if (IsVolumeSlide(effect)) volume += SlideStep(parameter != 0 ? parameter : slide, tick);
    if (effect == kXmpExtended && (parameter >> 4) == kXmpNoteCut && (parameter & 0x0F) == tick && tick > 0) volume = 0;
  }
  return std::clamp(volume, 0, kFullVolume);
}

// The channel's volume as the level follows it: what libxmp reports (the
// note's volume, as libxmp never sees a global volume) while the sample
// sounds; after a one-shot sample ended, followed from the pattern from the
// volume the note had; a "^^" stops the note.
int FollowedVolume(const xmp_channel_info& channel, int c, bool noteStarts, int frame) {
  VuLevels& vu = device.vu;
  const xmp_event& event = channel.event;
  const int reported = std::clamp(static_cast<int>(channel.volume), 0, kFullVolume);
  const bool sampleEnded = !noteStarts && reported == 0 && channel.position == vu.position[c];
  vu.position[c] = channel.position;
  if (frame == 0) {
    for (const auto& [effect, parameter] : {std::pair{event.fxt, event.fxp}, std::pair{event.f2t, event.f2p}})
      if (IsVolumeSlide(effect) && parameter != 0) vu.slide[c] = parameter;
  }
  if (frame == 0 && event.note == XMP_KEY_OFF) {
    vu.volume[c] = 0;
  } else if (sampleEnded) {
    vu.volume[c] = static_cast<uint8_t>(VolumeAfterSampleEnd(event, vu.volume[c], vu.slide[c], frame));
  } else {
    vu.volume[c] = static_cast<uint8_t>(reported);
  }
  return vu.volume[c];
}

void UpdateVuLevels(const xmp_frame_info& info) {
  device.vu.channelCount = device.moduleChannels;
  for (int c = 0; c < device.moduleChannels; ++c) {
    const xmp_channel_info& channel = info.channel_info[c];
    const bool noteStarts = NoteStartsAt(channel.event, info.frame);
    const int volume = FollowedVolume(channel, c, noteStarts, info.frame);
    int level = device.vu.level[c];
    if (noteStarts) {
      level = volume;
    } else {
      level = std::min(std::max(level - 1, 0), volume);
    }
    device.vu.level[c] = static_cast<uint8_t>(level);
    device.vu.shown[c] = static_cast<uint8_t>(level * device.globalVolume / kFullGlobalVolume);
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
  FollowGlobalVolume(info);
  StoreTick(static_cast<const int16_t*>(info.buffer), static_cast<size_t>(std::max(info.buffer_size, 0)) / 2);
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
  device.plan = S3mPlan{};
  device.instrumentVolumes.clear();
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
  for (const SoundListener* listener : device.listeners) listener->played(out, bytes);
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

void AddSoundListener(const SoundListener* listener) {
  std::lock_guard guard(device.lock);
  if (std::find(device.listeners.begin(), device.listeners.end(), listener) == device.listeners.end())
    device.listeners.push_back(listener);
}

audio::Result LoadModuleBytes(std::string_view fileName, const std::vector<uint8_t>& bytes) {
  using audio::Failure;
  std::lock_guard guard(device.lock);
  FreeModuleLocked();
  if (!IsS3m(bytes)) return {Failure::InvalidModule, std::string(fileName) + " is not an S3M module"};
  device.plan = PlanS3m(bytes);
  std::vector<uint8_t>& module = device.plan.module;
  const int error = xmp_load_module_from_memory(device.player, module.data(), static_cast<long>(module.size()));
  if (error == -XMP_ERROR_SYSTEM) return {Failure::OutOfMemory, std::string(fileName)};
  if (error != 0) return {Failure::InvalidModule, std::string(fileName)};
  xmp_module_info info;
  xmp_get_module_info(device.player, &info);
  device.loaded = true;
  device.moduleChannels = static_cast<uint16_t>(std::clamp(info.mod->chn, 0, audio::kMaxChannels));
  device.instrumentVolumes.assign(1, 0);
  for (int i = 0; i < info.mod->ins; ++i) {
    const xmp_instrument& instrument = info.mod->xxi[i];
    const int volume = instrument.nsm > 0 ? instrument.sub[0].vol : 0;
    device.instrumentVolumes.push_back(static_cast<uint8_t>(std::clamp(volume, 0, kFullVolume)));
  }
  return {};
}

bool OpenSoundFormat(audio::OutputFormat& format) {
  std::lock_guard guard(device.lock);
  if (device.open) format = device.format;
  return device.open;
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
    device.virtualTime = backend->Unattended();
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
  for (const SoundListener* listener : device.listeners) listener->opened(format);
  return opened;
}

void Play() {
  std::lock_guard guard(device.lock);
  if (!device.loaded) return;
  StopLocked();
  // The rate was checked when the device opened, so libxmp takes it.
  device.playing = xmp_start_player(device.player, static_cast<int>(device.format.rate), XmpFormat(device.format)) == 0;
  device.vu.channelCount = device.playing ? device.moduleChannels : 0;
  device.globalVolume = device.plan.initial;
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
  for (const SoundListener* listener : device.listeners) listener->closed();
}

void Snapshot(ChannelLevels& levels) {
  std::lock_guard guard(device.lock);
  levels.channelCount = device.vu.channelCount;
  std::copy(std::begin(device.vu.shown), std::end(device.vu.shown), std::begin(levels.level));
}

}  // namespace audio

}  // namespace platform
