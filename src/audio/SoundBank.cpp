/*
 * Loads WAV effects into sets of ten buffers and plays them by name. A prefetch thread may read
 * and convert the files early; load takes its results or reads the file itself, then makes the
 * buffers. play looks a name up, picks a buffer and records an instance, which pruneInstances
 * later drops. names_ and effects_ share one index, and the prefetch thread is joined before
 * prefetched_ is touched elsewhere.
 */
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
  // Room for 256 remembered plays lets play append without allocating until that many are held.
  instances_.reserve(kInstanceReserve);
}

// The thread is joined first: it writes prefetched_, and destroying a joinable std::thread ends
// the program.
SoundBank::~SoundBank() {
  awaitPrefetch();
  stopAllInstances();
  releaseAll();
}

namespace {

// Runs on the prefetch thread as well as in load, so it works only on its arguments and locals.
// Null stands for every failure.
std::shared_ptr<const audio::SoundData> readAndConvert(const audio::AudioDevice& device, const std::string& path) {
  WavFile wav;
  if (!readWavFile(path, wav)) return nullptr;
  if (wav.format.formatTag != 1) return nullptr;  // only PCM makes a buffer
  const audio::PcmFormat pcm{wav.format.channels, static_cast<int>(wav.format.samplesPerSec), wav.format.bitsPerSample};
  return device.convert(pcm, wav.data.data(), wav.data.size());
}

}  // namespace

void SoundBank::prefetch(const std::string& base, const std::vector<std::string>& fileNames) {
  awaitPrefetch();
  prefetched_.clear();
  audio::AudioDevice& dev = device();
  if (!audioAvailable() || !dev.isOpen()) return;
  const std::string folder = !folder_.empty() && folder_[0] == '/' ? folder_ : base + "/" + folder_;
  // The entries are all in place before the thread starts, since it fills them by reference and
  // the vector must not move meanwhile.
  for (const std::string& name : fileNames)
    if (name.size() < kNameBytes) prefetched_.push_back({name, dev.sampleRate(), nullptr});
  prefetcher_ = std::thread([this, &dev, folder] {
    for (Prefetched& p : prefetched_) p.data = readAndConvert(dev, folder + "/" + p.name);
  });
}

void SoundBank::awaitPrefetch() {
  if (prefetcher_.joinable()) prefetcher_.join();
}

// Removes the first entry of that name whatever its outcome. Null (not listed, failed there, or
// converted for another device rate) sends load to the file.
std::shared_ptr<const audio::SoundData> SoundBank::takePrefetched(const std::string& fileName) {
  awaitPrefetch();
  for (auto it = prefetched_.begin(); it != prefetched_.end(); ++it) {
    if (it->name != fileName) continue;
    std::shared_ptr<const audio::SoundData> data = it->rate == device().sampleRate() ? std::move(it->data) : nullptr;
    prefetched_.erase(it);
    return data;
  }
  return nullptr;
}

void SoundBank::open() {
  awaitPrefetch();
  setAudioAvailable(true);
  if (!device().open()) {
    setAudioAvailable(false);
    return;
  }
  // Only the names are emptied here, so releaseAll has to come before a reopen to keep the two
  // lists in step.
  names_.clear();
}

void SoundBank::load(const std::string& fileName) {
  if (!audioAvailable()) return;
  // Both lists grow before anything can fail, so a refused effect still holds its index.
  effects_.emplace_back();
  names_.push_back(fileName.substr(0, kNameBytes - 1));
  if (fileName.size() >= kNameBytes) return;  // does not fit its name buffer: refused

  std::shared_ptr<const audio::SoundData> data = takePrefetched(fileName);
  if (!data) data = readAndConvert(device(), folder_.empty() ? fileName : folder_ + "/" + fileName);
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

// 0 is also the first entry's index, so callers cannot tell a miss from a match there.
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
  // The trace hears the request even when audio is unavailable or the effect did not load.
  if (TraceSink* trace = traceSink()) trace->sound(name);
  if (!audioAvailable()) return;
  const int i = find(name);
  // A name left over from before releaseAll, or an effect that did not load, has no buffers to play.
  if (!isLoaded(i)) return;
  Effect& effect = effects_[i];
  int chosen = -1;
  // Takes the lowest idle slot: with 0 and 1 busy, 2 is chosen. Only when all ten are busy is a
  // random one restarted.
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

// Packs the survivors to the front in play order: of three instances with the second finished, the
// third moves to slot 1 and the size becomes 2. Forgetting an instance does not stop its buffer.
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

// 100 gives 0, 80 gives -2000 (20 dB down) and 0 gives -10000.
float effectVolume(int soundVolume) {
  return static_cast<float>((soundVolume - 100) * 100);
}

// With sound off, play is not reached, so the trace hears nothing either.
void playEffect(SoundBank& bank, const char* name, const SoundSettings& settings) {
  if (!settings.soundOn) return;
  bank.play(name, 0, effectVolume(settings.soundVolume));
}

}  // namespace floeplay
