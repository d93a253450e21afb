#include "audio/SoundBank.h"

#include "audio/AudioRandom.h"
#include "platform/trace/Trace.h"

namespace floeplay {

namespace {
bool gAudioAvailable = true;
SoundBank gBank;
}  // namespace

bool audioAvailable() {
  return gAudioAvailable;
}
void setAudioAvailable(bool available) {
  gAudioAvailable = available;
}

SoundBank& soundBank() {
  return gBank;
}

SoundBank::SoundBank(audio::AudioDevice* device) : device_(device) {
  instances_.reserve(kInstanceReserve);
}

SoundBank::~SoundBank() {
  stopAllInstances();
  releaseAll();
}

void SoundBank::open() {
  setAudioAvailable(true);
  if (!device().open()) {
    setAudioAvailable(false);
    return;
  }
  names_.clear();
}

void SoundBank::load(const std::string& fileName) {
  if (!audioAvailable()) return;
  effects_.emplace_back();
  names_.push_back(fileName.substr(0, kNameBytes - 1));
  if (fileName.size() >= kNameBytes) return;  // does not fit its name buffer: refused

  WavFile wav;
  const std::string path = folder_.empty() ? fileName : folder_ + "/" + fileName;
  if (!readWavFile(path, wav)) return;
  if (wav.format.formatTag != 1) return;  // only PCM makes a buffer
  const audio::PcmFormat pcm{wav.format.channels, static_cast<int>(wav.format.samplesPerSec), wav.format.bitsPerSample};
  auto data = device().convert(pcm, wav.data.data(), wav.data.size());
  if (!data) return;

  Effect& effect = effects_.back();
  effect.buffers[0] = device().createBuffer(data);
  for (int i = 1; i < kBuffersPerEffect; ++i) effect.buffers[i] = effect.buffers[0].duplicate();
  for (auto& b : effect.buffers) {
    if (!b.valid()) {  // out of buffer slots: the effect stays empty
      for (auto& r : effect.buffers) r.release();
      return;
    }
    b.setPosition(0);
  }
  effect.loaded = true;
}

int SoundBank::find(const char* name) const {
  if (!audioAvailable() || !name) return 0;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return static_cast<int>(i);
  }
  return 0;
}

bool SoundBank::isLoaded(int index) const {
  return index >= 0 && static_cast<size_t>(index) < effects_.size() && effects_[index].loaded;
}

bool SoundBank::isBufferPlaying(int effect, int buffer) const {
  if (!isLoaded(effect) || buffer < 0 || buffer >= kBuffersPerEffect) return false;
  return effects_[effect].buffers[buffer].isPlaying();
}

void SoundBank::play(const char* name, unsigned flags, float volume) {
  (void)flags;
  if (!name) return;
  if (TraceSink* trace = traceSink()) trace->sound(name);
  if (!audioAvailable()) return;
  const int i = find(name);
  // A name left over from before releaseAll, or an effect that did not load, has no buffers to play.
  if (!isLoaded(i)) return;
  Effect& effect = effects_[i];
  int chosen = -1;
  for (int b = 0; b < kBuffersPerEffect; ++b) {
    if (!effect.buffers[b].isPlaying()) {
      chosen = b;
      break;
    }
  }
  if (chosen < 0) chosen = audioRandomRange(0, kBuffersPerEffect);
  instances_.push_back({i, chosen});
  effect.buffers[chosen].setVolume(static_cast<int>(volume));
  effect.buffers[chosen].play();
}

void SoundBank::pruneInstances(bool soundOn) {
  if (!audioAvailable()) return;
  size_t kept = 0;
  for (size_t i = 0; i < instances_.size(); ++i) {
    const Instance in = instances_[i];
    if (soundOn && isBufferPlaying(in.effect, in.buffer)) instances_[kept++] = in;
  }
  instances_.resize(kept);
}

void SoundBank::stopAllInstances() {
  for (const Instance& in : instances_) {
    if (isLoaded(in.effect)) effects_[in.effect].buffers[in.buffer].stop();
  }
  instances_.clear();
}

void SoundBank::releaseAll() {
  for (auto& name : names_) name.clear();
  effects_.clear();  // the buffers give their slots back
  instances_.clear();
}

float effectVolume(int soundVolume) {
  return static_cast<float>((soundVolume - 100) * 100);
}

void playEffect(SoundBank& bank, const char* name, const SoundSettings& settings) {
  if (!settings.soundOn) return;
  bank.play(name, 0, effectVolume(settings.soundVolume));
}

}  // namespace floeplay
