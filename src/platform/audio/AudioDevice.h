// The one audio output: an SDL2 device (stereo float, 48 kHz preferred) whose callback mixes every playing effect
// buffer and the music synthesizer and limits the sum (PeakLimiter), so the output never clips. The main thread only
// creates, starts, stops, sets volumes and polls; each such command takes the mix lock for a few assignments, and
// polling reads values the mix publishes without the lock. The callback never allocates and never touches a file.
//
// Pull mode: with no device (openOffline) or with the device's output switched off (setPullMode), the mix advances
// only when render is called, so a capture run can write its audio in step with its frames.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace floeplay::audio {

class AudioDevice;

// Attenuation in hundredths of a decibel: 0 is full level, -10000 (or less) is silence.
constexpr int kSilentVolume = -10000;
float attenuationGain(int hundredthsDb);

// The PCM layout of effect data as it comes from a WAV file.
struct PcmFormat {
  int channels = 0;       // 1 or 2
  int sampleRate = 0;     // frames per second
  int bitsPerSample = 0;  // 8 (unsigned) or 16 (signed little-endian)
};

// Effect samples converted once to the device's rate, kept as 16-bit samples in the file's own channel count (a mono
// effect takes a quarter of the room of its stereo float form); the mix widens them as it adds them in.
// Shared by an effect buffer and its duplicates.
struct SoundData {
  int channels = 1;              // 1 or 2
  std::vector<int16_t> samples;  // interleaved, `channels` per frame
  size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  // One sample as the mix hears it, in -1..1.
  float at(size_t frame, int channel) const;
};

// The mix's last stage. The effects and the music are summed in float, with room above full scale, and this limiter
// brings the sum under kCeiling: a sample that would pass the ceiling lowers the gain at once to exactly what it
// needs, the gain holds for kHoldSeconds and then returns towards 1 over about kReleaseSeconds, never above what the
// current sample allows. While the mix stays under the ceiling the gain is 1 and nothing is changed, so effects and
// music keep their levels against each other; a burst over it is turned down as a whole, not cut flat.
class PeakLimiter {
 public:
  static constexpr float kCeiling = 0.8912509f;  // -1 dBFS
  static constexpr float kHoldSeconds = 0.02f;
  static constexpr float kReleaseSeconds = 0.15f;

  void reset(int sampleRate);
  // Interleaved stereo, in place.
  void process(float* stereo, int frames);
  float gain() const { return gain_; }
  // Frames the limiter has turned down since the reset.
  uint64_t limitedFrames() const { return limited_; }

 private:
  float gain_ = 1.0f;
  float release_ = 1.0f;  // the share of the way back to 1 taken each frame
  int holdFrames_ = 0;
  int hold_ = 0;
  uint64_t limited_ = 0;
};

// Something the mixer adds into its output, called with the mix lock held (the music synthesizer).
class MixSource {
 public:
  virtual ~MixSource() = default;
  // Adds frames of interleaved stereo into out. Must not allocate, block or touch files.
  virtual void mixInto(float* out, int frames) = 0;
};

// One playable copy of effect data: a play position, a playing status and a volume. Move-only; the destructor
// gives its slot back. Must not outlive the device that made it.
class EffectBuffer {
 public:
  EffectBuffer() = default;
  ~EffectBuffer();
  EffectBuffer(EffectBuffer&& other) noexcept;
  EffectBuffer& operator=(EffectBuffer&& other) noexcept;
  EffectBuffer(const EffectBuffer&) = delete;
  EffectBuffer& operator=(const EffectBuffer&) = delete;

  bool valid() const { return device_ != nullptr; }
  // A second buffer over the same data, with its own position, status and volume; invalid when the device
  // has no free slot.
  EffectBuffer duplicate() const;
  void play();  // once, from the start
  void stop();
  bool isPlaying() const;
  void setVolume(int hundredthsDb);  // clamped to -10000..0
  void setPosition(size_t frame);
  void release();

 private:
  friend class AudioDevice;
  EffectBuffer(AudioDevice* device, int slot) : device_(device), slot_(slot) {}
  AudioDevice* device_ = nullptr;
  int slot_ = -1;
};

class AudioDevice {
 public:
  static constexpr int kPreferredRate = 48000;
  static constexpr int kChannels = 2;
  static constexpr int kMaxBuffers = 256;     // effect buffers alive at once (the bank uses 14 x 10)
  static constexpr int kDeviceFrames = 1024;  // frames per callback asked of SDL

  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the SDL audio device and starts its callback. True when already open (in either mode).
  bool open();
  // Opens a mixer with no SDL device at all; only render advances it.
  bool openOffline(int sampleRate = kPreferredRate);
  // Stops the callback and forgets every buffer slot and the attached source.
  void close();
  bool isOpen() const { return rate_ > 0; }
  bool hasDevice() const { return sdlDevice_ != 0; }
  int sampleRate() const { return rate_; }

  // While on, the device's callback outputs silence and leaves the mix where it is.
  void setPullMode(bool on);
  // Mixes the next frames (interleaved stereo) into out, which it overwrites.
  void render(float* out, int frames);

  // Converts PCM data to the device's layout. Null for an unsupported layout or a closed device.
  std::shared_ptr<const SoundData> convert(const PcmFormat& format, const uint8_t* bytes, size_t count) const;
  // A buffer over converted data; invalid when every slot is taken or the device is closed.
  EffectBuffer createBuffer(std::shared_ptr<const SoundData> data);
  int buffersInUse() const;
  // Frames of output the limiter has turned down since the device opened.
  uint64_t limitedFrames();

  void attachSource(MixSource* source);  // null detaches; the source must outlive the attachment
  // The lock the mix runs under; a source takes it for its own commands from the main thread.
  std::mutex& mixLock() { return lock_; }

 private:
  friend class EffectBuffer;
  struct Voice {
    const int16_t* samples = nullptr;
    int channels = 1;
    size_t frames = 0;
    size_t position = 0;
    float gain = 1.0f;
  };

  static void callback(void* self, uint8_t* stream, int len);
  void mixLocked(float* out, int frames);
  int allocateSlot(std::shared_ptr<const SoundData> data);
  void freeSlot(int slot);

  std::mutex lock_;
  uint32_t sdlDevice_ = 0;
  int rate_ = 0;
  bool pull_ = false;                        // read by the callback under the lock
  MixSource* source_ = nullptr;              // under the lock
  std::array<Voice, kMaxBuffers> voices_{};  // under the lock
  PeakLimiter limiter_;                      // under the lock
  // Written under the lock, read without it, so that polling a buffer never waits for a mix to finish.
  std::array<std::atomic<bool>, kMaxBuffers> playing_{};
  std::array<std::shared_ptr<const SoundData>, kMaxBuffers> owners_{};  // main thread only
};

// The process-wide audio device.
AudioDevice& audioDevice();

}  // namespace floeplay::audio
