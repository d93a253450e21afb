// Arbitrary bytes through the whole music path: our reader, then (for what it accepts) the synthesizer's player
// parsing and playing the file for a moment. Needs the soundfont; without it only the reader runs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/MidiSynth.h"

namespace {
bool gSynthReady = false;
std::vector<float> gOut(2 * 1024);
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  floeplay::audio::AudioDevice& device = floeplay::audio::audioDevice();
  gSynthReady =
      device.openOffline(48000) && floeplay::audio::midiSynth().open(device, floeplay::audio::soundfontPath());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gSynthReady) return 0;
  floeplay::audio::MidiSynth& synth = floeplay::audio::midiSynth();
  if (synth.loadBytes(std::vector<uint8_t>(data, data + size))) {
    synth.play();
    floeplay::audio::audioDevice().render(gOut.data(), 1024);
    (void)synth.isPlaying();
    (void)synth.currentTick();
    synth.unload();
  }
  return 0;
}
