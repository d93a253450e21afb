#include "platform/audio/AudioDevice.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace floeplay::audio {

namespace {

constexpr size_t kResamplerTailFrames = 4096;

// Never destroyed: the device's thread may still call back while the process ends, and the layers above release
// into it from their own exit paths in no fixed order.
union ProcessAudioDevice {
  // A union does not destroy its member by itself, so the empty destructor below leaves the device
  // alive at exit; closing it takes an explicit close.
  AudioDevice value;
  ProcessAudioDevice() : value() {}
  ~ProcessAudioDevice() {}
};
ProcessAudioDevice gDevice;
// How malloc runs for the whole process: namespace-scope initialisers of a file every program links, so they run
// before main and before any thread exists (the renderer's, SDL's, the loading threads). Every thread allocates from
// the one heap: with an arena of its own, each thread that loads something (the soundfont, the sound effects) leaves
// what it freed there for the rest of the run, about 5 MB; the threads allocate little once running.
[[maybe_unused]] const bool gOneHeap = mallopt(M_ARENA_MAX, 1) == 1;
// Blocks from this size up are mapped on their own and given back when freed. Left to itself, malloc raises the
// size to that of the largest such block freed (a decoded picture, 3 MB), and from then on the loading's files and
// decoded images below it are taken from the heap, where what they leave is not given back: the peak held about
// 5 MB more, and varied from run to run.
constexpr int kOwnMappingBytes = 128 * 1024;
[[maybe_unused]] const bool gOwnMappings = mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes) == 1;
// With the size fixed, malloc no longer raises the free space it keeps at the heap's top either; the frames take and
// give back a block of one to four MB there (the driver's), and below this much kept the heap would shrink and grow
// again every frame.
constexpr int kKeptTopBytes = 8 * 1024 * 1024;
[[maybe_unused]] const bool gKeptTop = mallopt(M_TRIM_THRESHOLD, kKeptTopBytes) == 1;

}  // namespace

AudioDevice& audioDevice() {
  return gDevice.value;
}

float attenuationGain(int hundredthsDb) {
  if (hundredthsDb <= kSilentVolume) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  // Dividing by 2000 turns hundredths of a decibel into the exponent of an amplitude ratio: -600
  // is -6 dB and gives 10 to the -0.3, about 0.5.
  return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

float SoundData::at(size_t frame, int channel) const {
  // Neither index is checked: frame must be below frames() and channel below channels, so a mono
  // effect has just channel 0.
  return static_cast<float>(samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(channel)]) *
         (1.0f / 32768.0f);
}

// --- PeakLimiter --------------------------------------------------------------------------------------------------

void PeakLimiter::reset(int sampleRate) {
  const float rate = static_cast<float>(std::max(sampleRate, 1));
  gain_ = 1.0f;
  // An exponential return: after kReleaseSeconds about 37 percent of the way to 1 is still left.
  // At 48000 Hz that is 7200 frames, with a hold of 960.
  release_ = 1.0f - std::exp(-1.0f / (kReleaseSeconds * rate));
  holdFrames_ = static_cast<int>(kHoldSeconds * rate);
  hold_ = 0;
  limited_ = 0;
}

void PeakLimiter::process(float* stereo, int frames) {
  for (int i = 0; i < frames; ++i, stereo += 2) {
    const float peak = std::max(std::fabs(stereo[0]), std::fabs(stereo[1]));
    // The most gain this frame can take and stay at or under the ceiling.
    const float allowed = peak > kCeiling ? kCeiling / peak : 1.0f;
    // A peak of twice the ceiling allows 0.5, and the gain drops there within the same frame. The
    // hold restarts only when the gain has to fall further; an equal or lower peak does not
    // prolong it.
    if (allowed < gain_) {
      gain_ = allowed;
      hold_ = holdFrames_;
    } else if (hold_ > 0) {
      --hold_;
    } else if (gain_ < 1.0f) {
      // The cap by allowed keeps a rising gain from lifting the current frame over the ceiling.
      gain_ = std::min(allowed, gain_ + (1.0f - gain_) * release_);
      // The approach to 1 gets ever slower, so the last hair is skipped; otherwise quiet frames
      // would long go on being scaled and counted as limited.
      if (gain_ > 0.99999f && allowed >= 1.0f) gain_ = 1.0f;
    }
    if (gain_ < 1.0f) {
      ++limited_;
      // The product may round a hair past the ceiling; the clamp keeps the promise without being heard.
      stereo[0] = std::clamp(stereo[0] * gain_, -kCeiling, kCeiling);
      stereo[1] = std::clamp(stereo[1] * gain_, -kCeiling, kCeiling);
    }
  }
}

// --- EffectBuffer -------------------------------------------------------------------------------------------------

EffectBuffer::~EffectBuffer() {
  release();
}

EffectBuffer::EffectBuffer(EffectBuffer&& other) noexcept : device_(other.device_), slot_(other.slot_) {
  // The source is emptied so that its destructor does not free the slot that now belongs to this
  // object.
  other.device_ = nullptr;
  other.slot_ = -1;
}

EffectBuffer& EffectBuffer::operator=(EffectBuffer&& other) noexcept {
  // On self-assignment release would free the slot before its number was read.
  if (this != &other) {
    release();
    device_ = other.device_;
    slot_ = other.slot_;
    other.device_ = nullptr;
    other.slot_ = -1;
  }
  return *this;
}

void EffectBuffer::release() {
  // Clearing device_ afterwards makes a second release do nothing, so the destructor can follow an
  // explicit call.
  if (device_) device_->freeSlot(slot_);
  device_ = nullptr;
  slot_ = -1;
}

EffectBuffer EffectBuffer::duplicate() const {
  if (!device_) return {};
  // The copy shares the samples but not the settings: it begins stopped, at frame 0 and at full
  // volume, whatever this buffer's volume is.
  return device_->createBuffer(device_->owners_[slot_]);
}

void EffectBuffer::play() {
  if (!device_) return;
  std::lock_guard<std::mutex> hold(device_->lock_);
  AudioDevice::Voice& v = device_->voices_[slot_];
  // Rewinding under the lock means a play during playback starts the sound over, with no mix
  // seeing half the change. Empty data is not marked as playing.
  v.position = 0;
  device_->playing_[slot_].store(v.frames > 0, std::memory_order_relaxed);
}

void EffectBuffer::stop() {
  if (!device_) return;
  std::lock_guard<std::mutex> hold(device_->lock_);
  device_->playing_[slot_].store(false, std::memory_order_relaxed);
}

bool EffectBuffer::isPlaying() const {
  if (!device_) return false;
  // The flag drops once the last samples are mixed, which is a little before they are heard.
  return device_->playing_[slot_].load(std::memory_order_relaxed);
}

void EffectBuffer::setVolume(int hundredthsDb) {
  if (!device_) return;
  // The gain is worked out before the lock is taken, so the power function does not hold up the
  // mix.
  const float gain = attenuationGain(std::clamp(hundredthsDb, kSilentVolume, 0));
  std::lock_guard<std::mutex> hold(device_->lock_);
  device_->voices_[slot_].gain = gain;
}

void EffectBuffer::setPosition(size_t frame) {
  if (!device_) return;
  std::lock_guard<std::mutex> hold(device_->lock_);
  AudioDevice::Voice& v = device_->voices_[slot_];
  // The cap at the end keeps the subtraction of position from frames in mixLocked from wrapping
  // round. play sets the position back to 0, so a start further in needs this call after play.
  v.position = std::min(frame, v.frames);
}

// --- AudioDevice --------------------------------------------------------------------------------------------------

AudioDevice::~AudioDevice() {
  close();
}

bool AudioDevice::open() {
  // A mixer opened offline counts as open too, so close has to come before a change to a real
  // device.
  if (isOpen()) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kPreferredRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = kDeviceFrames;
  want.callback = &AudioDevice::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the rate may differ: the mixer always works in stereo float.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    // SDL counts subsystem starts, so the one made above is given back here on failure and in
    // close after success.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sdlDevice_ = id;
  rate_ = have.freq;
  pull_ = false;
  limiter_.reset(rate_);
  // SDL opens a device paused. The callback cannot run before this line, which is why the rate and
  // the limiter are set above it without the lock.
  SDL_PauseAudioDevice(id, 0);
  return true;
}

bool AudioDevice::openOffline(int sampleRate) {
  if (isOpen()) return true;
  if (sampleRate <= 0) return false;
  rate_ = sampleRate;
  // With no SDL device there is no callback, and isOpen goes by the rate alone.
  pull_ = true;
  limiter_.reset(rate_);
  return true;
}

void AudioDevice::close() {
  if (sdlDevice_ != 0) {
    // This has to happen before lock_ is taken: the callback needs the same lock, and waiting for
    // it while holding the lock would hang.
    SDL_CloseAudioDevice(sdlDevice_);  // waits for a running callback
    sdlDevice_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    voices_.fill(Voice{});
    for (auto& p : playing_) p.store(false, std::memory_order_relaxed);
    source_ = nullptr;
    rate_ = 0;
    pull_ = false;
  }
  // The samples go last, when no voice points at them any longer.
  for (auto& owner : owners_) owner.reset();
}

void AudioDevice::setPullMode(bool on) {
  std::lock_guard<std::mutex> hold(lock_);
  // Without an SDL device the mode stays on whatever is asked, since render is then the one thing
  // that advances the mix.
  pull_ = on || sdlDevice_ == 0;
}

void AudioDevice::render(float* out, int frames) {
  if (frames <= 0) return;
  std::lock_guard<std::mutex> hold(lock_);
  // Unless pull mode is on, a running device callback advances the same voices, so the two would
  // share out the sound between them.
  mixLocked(out, frames);
}

void AudioDevice::callback(void* self, uint8_t* stream, int len) {
  auto* device = static_cast<AudioDevice*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  // len counts bytes and a frame is two floats of 4 bytes, so 8192 bytes make 1024 frames.
  const int frames = len / static_cast<int>(sizeof(float) * kChannels);
  std::lock_guard<std::mutex> hold(device->lock_);
  if (device->pull_) {
    // SDL expects the callback to fill the buffer itself, so silence has to be written.
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  device->mixLocked(out, frames);
}

// The caller holds lock_. The output is cleared first because voices and source add to what is
// there.
void AudioDevice::mixLocked(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
  for (int slot = 0; slot < kMaxBuffers; ++slot) {
    if (!playing_[slot].load(std::memory_order_relaxed)) continue;
    Voice& v = voices_[slot];
    // A voice gives what it has left: 1500 frames in blocks of 1024 yield 1024 and then 476, and
    // the remainder of the block keeps the zeros or the other voices.
    const size_t n = std::min(static_cast<size_t>(frames), v.frames - v.position);
    const int16_t* src = v.samples + v.position * static_cast<size_t>(v.channels);
    // The scale from 16 bits to -1..1 is folded into the gain, so a sample costs one
    // multiplication.
    const float g = v.gain * (1.0f / 32768.0f);
    if (v.channels == 1) {
      for (size_t i = 0; i < n; ++i) {
        const float x = static_cast<float>(src[i]) * g;
        out[2 * i] += x;
        out[2 * i + 1] += x;
      }
    } else {
      // Stereo data is interleaved just like the output, so the samples match one to one; convert
      // lets through no more than two channels.
      for (size_t i = 0; i < n * kChannels; ++i) out[i] += static_cast<float>(src[i]) * g;
    }
    v.position += n;
    // Played once; the position stays at the end until it is played again.
    if (v.position >= v.frames) playing_[slot].store(false, std::memory_order_relaxed);
  }
  // The source comes before the limiter so that the ceiling holds for the whole sum. It runs with
  // lock_ held, and the mutex is not recursive, so mixInto must not take mixLock itself.
  if (source_) source_->mixInto(out, frames);
  limiter_.process(out, frames);
}

std::shared_ptr<const SoundData> AudioDevice::convert(const PcmFormat& format, const uint8_t* bytes,
                                                      size_t count) const {
  if (!isOpen() || bytes == nullptr) return nullptr;
  if (format.channels < 1 || format.channels > 2) return nullptr;
  if (format.sampleRate < 1000 || format.sampleRate > 384000) return nullptr;
  SDL_AudioFormat from;
  if (format.bitsPerSample == 8) {
    from = AUDIO_U8;
  } else if (format.bitsPerSample == 16) {
    from = AUDIO_S16LSB;
  } else {
    return nullptr;
  }
  // For 16-bit stereo this is 4, so 10 bytes of input come down to 8 usable ones, or two frames.
  const size_t frameBytes = static_cast<size_t>(format.channels) * (format.bitsPerSample / 8);
  const size_t usable = count - count % frameBytes;  // a partial last frame is dropped
  // SDL takes lengths as int, so larger data is refused before the casts below.
  if (usable == 0 || usable > static_cast<size_t>(INT32_MAX)) return nullptr;

  // Resampled to the device rate as 16-bit samples in the file's own channel count.
  SDL_AudioStream* stream = SDL_NewAudioStream(from, static_cast<Uint8>(format.channels), format.sampleRate,
                                               AUDIO_S16SYS, static_cast<Uint8>(format.channels), rate_);
  if (!stream) return nullptr;
  auto data = std::make_shared<SoundData>();
  data->channels = format.channels;
  const size_t channels = static_cast<size_t>(format.channels);
  // The resampler holds back a tail of its input even through a flush, so silence follows the data to push all
  // of it through, and the output is cut to the data's own length.
  const size_t inFrames = usable / frameBytes;
  // The product is taken in 64 bits so that it cannot overflow a 32-bit size_t. For example, 441
  // frames at 44100 Hz become 480 at 48000.
  const size_t outFrames =
      static_cast<size_t>(uint64_t{inFrames} * static_cast<uint64_t>(rate_) / static_cast<uint64_t>(format.sampleRate));
  // Unsigned 8-bit samples rest at 128; zeros would be a full negative swing and sound as a click.
  const std::vector<uint8_t> tail(kResamplerTailFrames * frameBytes, format.bitsPerSample == 8 ? 128 : 0);
  bool ok = SDL_AudioStreamPut(stream, bytes, static_cast<int>(usable)) == 0 &&
            SDL_AudioStreamPut(stream, tail.data(), static_cast<int>(tail.size())) == 0 &&
            SDL_AudioStreamFlush(stream) == 0;
  // The whole output is known ahead (the data and the tail), so the samples are sized once and never grown.
  const size_t expected =
      outFrames + (kResamplerTailFrames * static_cast<size_t>(rate_)) / static_cast<size_t>(format.sampleRate) + 64;
  data->samples.reserve(expected * channels);
  // The stream hands its output over in pieces; take until it has nothing left.
  while (ok) {
    const int available = SDL_AudioStreamAvailable(stream);
    if (available <= 0) break;
    const size_t at = data->samples.size();
    // Room is made for what the stream reports, and the second resize trims it to what was
    // delivered, with a failed read counted as nothing.
    data->samples.resize(at + static_cast<size_t>(available) / sizeof(int16_t));
    const int got = SDL_AudioStreamGet(stream, data->samples.data() + at, available);
    ok = got >= 0;
    data->samples.resize(at + static_cast<size_t>(std::max(got, 0)) / sizeof(int16_t));
    // An empty read ends the loop, which could otherwise spin on a stream that still reports data.
    if (got == 0) break;
  }
  // Dividing by the channels keeps whole frames, and the cap cuts off the silence that was pushed
  // in.
  data->samples.resize(std::min(data->samples.size() / channels, outFrames) * channels);
  data->samples.shrink_to_fit();
  // Freed before the result is judged, so success and failure share the one release.
  SDL_FreeAudioStream(stream);
  if (!ok || data->samples.empty()) return nullptr;
  return data;
}

EffectBuffer AudioDevice::createBuffer(std::shared_ptr<const SoundData> data) {
  if (!isOpen() || !data) return {};
  const int slot = allocateSlot(std::move(data));
  if (slot < 0) return {};
  return EffectBuffer(this, slot);
}

int AudioDevice::buffersInUse() const {
  // Counts slots that own data, whether they are playing or not.
  return static_cast<int>(std::count_if(owners_.begin(), owners_.end(), [](const auto& o) { return o != nullptr; }));
}

int AudioDevice::allocateSlot(std::shared_ptr<const SoundData> data) {
  for (int i = 0; i < kMaxBuffers; ++i) {
    if (owners_[i]) continue;
    // The owner is stored first because the voice takes a raw pointer into its samples. The data
    // is const from here on, so the vector does not move them.
    owners_[i] = std::move(data);
    std::lock_guard<std::mutex> hold(lock_);
    voices_[i] = Voice{owners_[i]->samples.data(), owners_[i]->channels, owners_[i]->frames(), 0, 1.0f};
    playing_[i].store(false, std::memory_order_relaxed);
    return i;
  }
  return -1;
}

void AudioDevice::freeSlot(int slot) {
  if (slot < 0 || slot >= kMaxBuffers) return;
  {
    // Taking the lock waits out a mix that may be reading these samples; after it the slot is
    // silent and its data can go.
    std::lock_guard<std::mutex> hold(lock_);
    voices_[slot] = Voice{};
    playing_[slot].store(false, std::memory_order_relaxed);
  }
  owners_[slot].reset();  // the data goes outside the lock, once the callback can no longer see it
}

uint64_t AudioDevice::limitedFrames() {
  // The mix changes the count on its own thread, so even a read needs the lock.
  std::lock_guard<std::mutex> hold(lock_);
  return limiter_.limitedFrames();
}

void AudioDevice::attachSource(MixSource* source) {
  // The lock waits for a mix in progress, so once this returns the previous source is no longer
  // called and may be destroyed.
  std::lock_guard<std::mutex> hold(lock_);
  source_ = source;
}

}  // namespace floeplay::audio
