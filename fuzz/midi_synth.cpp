// Arbitrary bytes through the whole music path: our reader, then (for what it accepts) the synthesizer's player
// parsing and playing the file, rendered until it ends or for kMaxSeconds of music, so events late in a track
// play too. Mixed at a low rate to keep each run short. Needs the soundfont; without it only the reader runs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/MidiSynth.h"

namespace {
constexpr int kRate = 8000;
constexpr int kBlock = 1024;
constexpr int kMaxSeconds = 12;
bool gSynthReady = false;
std::vector<float> gOut(2 * kBlock);
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  floeplay::audio::AudioDevice& device = floeplay::audio::audioDevice();
  gSynthReady =
      device.openOffline(kRate) && floeplay::audio::midiSynth().open(device, floeplay::audio::soundfontPath());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gSynthReady) return 0;
  floeplay::audio::MidiSynth& synth = floeplay::audio::midiSynth();
  if (synth.loadBytes(std::vector<uint8_t>(data, data + size))) {
    synth.play();
    for (int done = 0; done < kMaxSeconds * kRate; done += kBlock) {
      floeplay::audio::audioDevice().render(gOut.data(), kBlock);
      (void)synth.currentTick();
      if (!synth.isPlaying()) break;
    }
    synth.unload();
  }
  return 0;
}
