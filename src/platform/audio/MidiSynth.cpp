#include "platform/audio/MidiSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "platform/file/OutsideFile.h"

namespace floeplay::audio {

namespace {

// Never destroyed: the device's thread may still call back while the process ends, and the layers above release
// into it from their own exit paths in no fixed order.
union ProcessMidiSynth {
  MidiSynth value;
  ProcessMidiSynth() : value() {}
  ~ProcessMidiSynth() {}
};
ProcessMidiSynth gSynth;

constexpr size_t kMaxMidiBytes = 16u << 20;  // a track file larger than this is refused
// Room made at open for a track's bytes, twice over (the loaded track and the next): a few times the largest of
// the show's tracks, so that no track change allocates. A larger file still loads, into storage grown for it.
constexpr size_t kTrackBytesReserve = 64u << 10;
// The synthesizer's own output level (its default is 0.2): a full General MIDI arrangement then stays clear of
// clipping while the music sits level with the effects.
constexpr double kSynthGain = 0.4;

fluid_settings_t* settingsOf(void* p) {
  return static_cast<fluid_settings_t*>(p);
}
fluid_synth_t* synthOf(void* p) {
  return static_cast<fluid_synth_t*>(p);
}
fluid_player_t* playerOf(void* p) {
  return static_cast<fluid_player_t*>(p);
}

void quietLog(int, const char*, void*) {}

// FluidSynth reports every soundfont oddity on standard error; the program has no log.
void silenceFluidLog() {
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
    fluid_set_log_function(level, &quietLog, nullptr);
  }
}

// Reads a track file whole into out, reusing its storage (a track change in the frame loop allocates nothing).
// Not blocking: a FIFO in the music folder is refused, never waited on.
bool readWhole(const std::string& path, std::vector<uint8_t>& out) {
  return file::readWholeFile(path, kMaxMidiBytes, out) == file::ReadStatus::Ok && !out.empty();
}

// Only SoundFont 2 files (a RIFF form "sfbk") reach the synthesizer: its loaders for other kinds complain on
// standard error through a logger of their own. Only a regular file: the synthesizer's own open would block on a
// named pipe.
bool isSoundfont2(const std::string& path) {
  file::OutsideFile f;
  if (f.open(path, SIZE_MAX) != file::ReadStatus::Ok) return false;
  char head[12] = {};
  size_t got = 0;
  if (f.read(head, sizeof head, &got) != file::ReadStatus::Ok || got != sizeof head) return false;
  return std::equal(head, head + 4, "RIFF") && std::equal(head + 8, head + 12, "sfbk");
}

}  // namespace

MidiSynth& midiSynth() {
  return gSynth.value;
}

std::string soundfontPath() {
  const char* env = std::getenv("FLOEPLAY_SOUNDFONT");
  if (env && *env) return env;
  return kDefaultSoundfont;
}

MidiSynth::~MidiSynth() {
  close();
}

bool MidiSynth::open(AudioDevice& device, const std::string& soundfont) {
  if (synth_) return true;
  if (!device.isOpen() || soundfont == failedSoundfont_ || !isSoundfont2(soundfont)) return false;
  silenceFluidLog();
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return false;
  fluid_settings_setnum(settings, "synth.sample-rate", device.sampleRate());
  fluid_settings_setint(settings, "synth.audio-channels", 1);
  fluid_settings_setstr(settings, "player.timing-source", "sample");  // the player follows rendered time
  fluid_settings_setnum(settings, "synth.gain", kSynthGain);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (!synth) {
    delete_fluid_settings(settings);
    return false;
  }
  settings_ = settings;
  synth_ = synth;
  device_ = &device;
  scratch_.assign(static_cast<size_t>(kScratchFrames) * AudioDevice::kChannels, 0.0f);
  file_.reserve(kTrackBytesReserve);
  spare_.reserve(kTrackBytesReserve);
  soundfontResult_ = FLUID_FAILED;
  soundfontLoader_ = std::thread([this, synth, path = soundfont] {
    soundfontResult_ = fluid_synth_sfload(synth, path.c_str(), 1);
    if (soundfontResult_ == FLUID_FAILED) failedSoundfont_ = path;
  });
  return true;
}

void MidiSynth::awaitSoundfont() {
  if (!soundfontLoader_.joinable()) return;
  soundfontLoader_.join();
  if (soundfontResult_ == FLUID_FAILED) {
    releaseSynth();
    return;
  }
  device_->attachSource(this);
}

bool MidiSynth::isOpen() {
  awaitSoundfont();
  return synth_ != nullptr;
}

void MidiSynth::releaseSynth() {
  delete_fluid_synth(synthOf(synth_));
  delete_fluid_settings(settingsOf(settings_));
  synth_ = nullptr;
  settings_ = nullptr;
  device_ = nullptr;
  preloaded_.clear();
  preloadedBytes_ = 0;
}

void MidiSynth::close() {
  awaitSoundfont();
  if (!synth_) return;
  device_->attachSource(nullptr);
  unload();
  releaseSynth();
}

bool MidiSynth::preload(const std::string& path) {
  if (!synth_ || preloaded_.size() >= kMaxPreloadedTracks) return false;
  for (const Preloaded& p : preloaded_)
    if (p.path == path) return true;
  Preloaded p{path, {}};
  if (!readWhole(path, p.bytes) || preloadedBytes_ + p.bytes.size() > kMaxPreloadedBytes) return false;
  preloadedBytes_ += p.bytes.size();
  preloaded_.push_back(std::move(p));
  return true;
}

bool MidiSynth::load(const std::string& path) {
  awaitSoundfont();
  unload();
  if (!synth_) return false;
  const auto kept =
      std::find_if(preloaded_.begin(), preloaded_.end(), [&](const Preloaded& p) { return p.path == path; });
  if (kept != preloaded_.end())
    spare_.assign(kept->bytes.begin(), kept->bytes.end());
  else if (!readWhole(path, spare_))
    return false;
  return loadBytes(std::move(spare_));
}

bool MidiSynth::loadBytes(std::vector<uint8_t> bytes) {
  awaitSoundfont();
  unload();
  SmfInfo info;
  if (!synth_ || !readSmf(bytes.data(), bytes.size(), info)) return false;
  fluid_player_t* player = new_fluid_player(synthOf(synth_));
  if (!player) return false;
  if (fluid_player_add_mem(player, bytes.data(), bytes.size()) != FLUID_OK) {
    delete_fluid_player(player);
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(device_->mixLock());
    player_ = player;
    lastTick_ = info.lastTick;
    publishLocked();
  }
  file_.swap(bytes);
  spare_ = std::move(bytes);  // the last track's storage, for the next read
  info_ = info;
  return true;
}

void MidiSynth::unload() {
  awaitSoundfont();
  if (!player_) return;
  std::lock_guard<std::mutex> hold(device_->mixLock());
  fluid_player_stop(playerOf(player_));
  delete_fluid_player(playerOf(player_));  // its timer leaves the synth; the callback is held off meanwhile
  player_ = nullptr;
  fluid_synth_all_sounds_off(synthOf(synth_), -1);
  lastTick_ = 0;
  publishLocked();
  info_ = SmfInfo{};
  file_.clear();
}

void MidiSynth::startPlayerLocked() {
  fluid_synth_system_reset(synthOf(synth_));
  fluid_player_play(playerOf(player_));
  // The player parses its file on its first timer tick. Take that tick here, on the main thread, by rendering one
  // block aside: the parse allocates, and the audio callback must not. The block (about a millisecond of attack)
  // is dropped.
  fluid_synth_write_float(synthOf(synth_), 64, scratch_.data(), 0, 2, scratch_.data(), 1, 2);
}

void MidiSynth::play() {
  awaitSoundfont();
  if (!player_) return;
  std::lock_guard<std::mutex> hold(device_->mixLock());
  fluid_player_t* p = playerOf(player_);
  if (fluid_player_get_status(p) == FLUID_PLAYER_PLAYING || fluid_player_get_current_tick(p) > 0) {
    // Playing again starts over: a fresh player of the same file, as the harp does when the bear lifts it.
    fluid_player_stop(p);
    delete_fluid_player(p);
    fluid_synth_all_sounds_off(synthOf(synth_), -1);
    p = new_fluid_player(synthOf(synth_));
    player_ = p;
    if (!p || fluid_player_add_mem(p, file_.data(), file_.size()) != FLUID_OK) {
      if (p) delete_fluid_player(p);
      player_ = nullptr;
      publishLocked();
      return;
    }
  }
  startPlayerLocked();
  publishLocked();
}

void MidiSynth::stop() {
  awaitSoundfont();
  if (!player_) return;
  std::lock_guard<std::mutex> hold(device_->mixLock());
  fluid_player_stop(playerOf(player_));
  fluid_synth_all_sounds_off(synthOf(synth_), -1);
  publishLocked();
}

void MidiSynth::publishLocked() {
  if (!player_) {
    tick_.store(0, std::memory_order_relaxed);
    playing_.store(false, std::memory_order_relaxed);
    return;
  }
  fluid_player_t* p = playerOf(player_);
  const int tick = std::max(fluid_player_get_current_tick(p), 0);
  // The player lingers for seconds after its last event before it calls itself done; the track has ended once
  // its position passes the last event, and the next one may start at once.
  const bool playing = fluid_player_get_status(p) == FLUID_PLAYER_PLAYING && static_cast<uint64_t>(tick) <= lastTick_;
  tick_.store(tick, std::memory_order_relaxed);
  playing_.store(playing, std::memory_order_relaxed);
}

bool MidiSynth::isPlaying() {
  return player_ && playing_.load(std::memory_order_relaxed);
}

uint64_t MidiSynth::currentTick() {
  return player_ ? static_cast<uint64_t>(tick_.load(std::memory_order_relaxed)) : 0;
}

void MidiSynth::setMasterVolume(int hundredthsDb) {
  gain_.store(hundredthsDb <= kSilentMasterVolume ? 0.0f : attenuationGain(hundredthsDb), std::memory_order_relaxed);
}

void MidiSynth::mixInto(float* out, int frames) {
  fluid_synth_t* synth = synthOf(synth_);
  float* scratch = scratch_.data();
  while (frames > 0) {
    const int n = std::min(frames, kScratchFrames);
    // Interleaved stereo straight from the synth: left at even, right at odd samples.
    fluid_synth_write_float(synth, n, scratch, 0, 2, scratch, 1, 2);
    const float g = gain_.load(std::memory_order_relaxed);
    if (g > 0.0f) {
      for (int i = 0; i < n * AudioDevice::kChannels; ++i) out[i] += scratch[i] * g;
    }
    out += n * AudioDevice::kChannels;
    frames -= n;
  }
  publishLocked();
}

}  // namespace floeplay::audio
