// The music synthesizer: FluidSynth with a General MIDI soundfont, rendering into the audio device's mix, and one
// MIDI file player at a time. Every call comes from the main thread; commands take the mix lock for their few
// steps, and polling (isPlaying, currentTick) reads what the mix publishes, without the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SmfReader.h"

namespace floeplay::audio {

// The soundfont: environment FLOEPLAY_SOUNDFONT, else the distribution's General MIDI soundfont.
constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/default-GM.sf2";
std::string soundfontPath();

class MidiSynth final : public MixSource {
 public:
  static constexpr int kScratchFrames = 512;  // the synth renders in slices of this many frames

  MidiSynth() = default;
  ~MidiSynth() override;
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // Creates the synthesizer at the device's rate and starts loading the soundfont on a thread of its own, so that
  // start-up goes on meanwhile; the synthesizer joins the device's mix once the soundfont is in. Every later
  // command waits for the load first (isOpen included), and a soundfont that does not load leaves the synthesizer
  // closed, as if open had failed. False (and nothing held) when the device is closed or the file is no soundfont;
  // false again for a soundfont that failed to load before. True when already open.
  bool open(AudioDevice& device, const std::string& soundfont);
  void close();
  bool isOpen();

  // Reads and checks the file, then gives it to a fresh player (music time starts at zero). False when the file
  // cannot be read or is not a playable MIDI file; no track is then loaded.
  bool load(const std::string& path);
  bool loadBytes(std::vector<uint8_t> bytes);  // the same from a file already read
  // Reads a track file now, while the synthesizer is open, so that a later load of that path takes its bytes from
  // memory and the show reads no file when a track changes. Within kMaxPreloadedTracks files and
  // kMaxPreloadedBytes in all; a file that cannot be read, or is past the limits, is not kept and loads from its
  // file as before. Closing the synthesizer forgets them.
  static constexpr size_t kMaxPreloadedTracks = 32;
  static constexpr size_t kMaxPreloadedBytes = size_t{4} << 20;
  bool preload(const std::string& path);
  size_t preloadedTracks() const { return preloaded_.size(); }
  void unload();  // stops and drops the player
  bool hasTrack() const { return player_ != nullptr; }
  const SmfInfo& trackInfo() const { return info_; }

  void play();             // once, from the start
  void stop();             // the player and every sounding note
  bool isPlaying();        // until the position passes the track's last event
  uint64_t currentTick();  // in the file's ticks

  // Master volume in hundredths of a decibel. At or below -5000 the music is silent: -50 dB still carries through
  // a modern mixer, and "music off" must not be heard.
  static constexpr int kSilentMasterVolume = -5000;
  void setMasterVolume(int hundredthsDb);
  float masterGain() const { return gain_.load(); }

  void mixInto(float* out, int frames) override;

 private:
  void awaitSoundfont();  // main thread: the load's end, and the mix joined (or everything released on failure)
  void releaseSynth();
  void startPlayerLocked();
  void publishLocked();  // the player's tick and status, for polling without the lock

  AudioDevice* device_ = nullptr;
  void* settings_ = nullptr;     // fluid_settings_t
  void* synth_ = nullptr;        // fluid_synth_t
  void* player_ = nullptr;       // fluid_player_t
  std::thread soundfontLoader_;  // while the soundfont loads; only it touches the synthesizer meanwhile
  int soundfontResult_ = 0;      // the load's result, read after the join
  std::string failedSoundfont_;  // a soundfont that did not load is not tried again
  std::vector<uint8_t> file_;    // the loaded track's bytes (the player keeps its own copy)
  std::vector<uint8_t> spare_;   // storage the next track is read into; it and file_'s trade places
  struct Preloaded {
    std::string path;
    std::vector<uint8_t> bytes;
  };
  std::vector<Preloaded> preloaded_;
  size_t preloadedBytes_ = 0;
  SmfInfo info_{};
  uint64_t lastTick_ = 0;          // under the mix lock
  std::atomic<float> gain_{1.0f};  // read by the mix
  std::atomic<int> tick_{0};       // published by the mix
  std::atomic<bool> playing_{false};
  std::vector<float> scratch_;  // sized at open; the callback only writes into it
};

// The process-wide synthesizer.
MidiSynth& midiSynth();

}  // namespace floeplay::audio
