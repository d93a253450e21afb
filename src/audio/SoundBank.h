// The sound effects, loaded once per device restore from the folder "sound" and played by file name. Each effect
// has ten buffers over the same data so that it can sound several times at once; every play is remembered in the
// instance list until it has finished.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/WavReader.h"
#include "platform/audio/AudioDevice.h"

namespace floeplay {

// One process-wide flag: false once the sound device could not be opened. While false every SoundBank and
// MusicPlayer operation returns at once.
bool audioAvailable();
void setAudioAvailable(bool available);

class SoundBank {
 public:
  static constexpr int kBuffersPerEffect = 10;
  static constexpr size_t kNameBytes = 50;  // a name holds at most 49 characters
  static constexpr size_t kInstanceReserve = 256;

  // The device defaults to the process-wide one.
  explicit SoundBank(audio::AudioDevice* device = nullptr);
  ~SoundBank();
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;

  // Opens the audio device. Success empties the names; failure clears the audio-available flag.
  void open();
  // Loads one effect from the sound folder and appends it with its name. A missing or malformed file, or a name
  // of 50 characters or more, leaves the effect's slot empty (its name stays listed; playing it does nothing).
  void load(const std::string& fileName);
  // Index of the first entry named exactly so; 0 when none matches, name is null or audio is not available.
  int find(const char* name) const;
  // Starts one instance, volume in hundredths of a decibel (0 full, -10000 silent), truncated. Flags are
  // accepted for the callers' sake; every effect plays once. The name is taken as it is, never copied: effects
  // sound in the frame loop, which does not allocate.
  void play(const char* name, unsigned flags, float volume);
  // Forgets every instance that has finished, and every instance while sound is off. Once per scene frame.
  void pruneInstances(bool soundOn);
  void stopAllInstances();
  // Destroys every effect and its buffers; the names are cleared but stay listed until the next open.
  void releaseAll();

  // The folder effects are read from, relative to the current directory unless absolute.
  void setFolder(std::string folder) { folder_ = std::move(folder); }

  // Reads and converts these effect files on a thread of its own, from the sound folder taken relative to `base`
  // (a full path: the loaders change the current folder meanwhile), while start-up goes on. The next load of each
  // name takes the converted sound from there, once, instead of reading the file; a file that did not read or
  // convert there is read by that load as usual. The audio device must be open; otherwise nothing is done.
  void prefetch(const std::string& base, const std::vector<std::string>& fileNames);
  // Waits for the prefetch to end.
  void awaitPrefetch();

  size_t effectCount() const { return effects_.size(); }
  bool isLoaded(int index) const;
  const std::vector<std::string>& names() const { return names_; }
  size_t instanceCount() const { return instances_.size(); }
  // The buffer slot each remembered instance started, in play order.
  int instanceBuffer(size_t i) const { return instances_[i].buffer; }
  bool isBufferPlaying(int effect, int buffer) const;

 private:
  struct Effect {
    std::array<audio::EffectBuffer, kBuffersPerEffect> buffers;
    bool loaded = false;
  };
  struct Instance {
    int effect;
    int buffer;
  };

  struct Prefetched {
    std::string name;
    int rate = 0;  // the device rate it was converted to
    std::shared_ptr<const audio::SoundData> data;
  };

  audio::AudioDevice& device() const { return device_ ? *device_ : audio::audioDevice(); }
  std::shared_ptr<const audio::SoundData> takePrefetched(const std::string& fileName);

  audio::AudioDevice* device_;
  std::string folder_ = "sound";
  std::vector<Effect> effects_;
  std::vector<std::string> names_;
  std::vector<Instance> instances_;
  std::thread prefetcher_;
  std::vector<Prefetched> prefetched_;  // written by the prefetcher until it is joined
};

// The process-wide sound bank.
SoundBank& soundBank();

// The application's sound settings, as the effects need them.
struct SoundSettings {
  bool soundOn = true;
  int soundVolume = 100;  // 0..100
};

// The attenuation an effect plays at: (sound volume - 100) x 100 hundredths of a decibel.
float effectVolume(int soundVolume);

// Plays an effect the way every caller must: nothing while sound is off, else at the settings' volume.
void playEffect(SoundBank& bank, const char* name, const SoundSettings& settings);

}  // namespace floeplay
