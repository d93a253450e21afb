#include "audio/MusicBackend.h"
#include "platform/audio/MidiSynth.h"

namespace floeplay {

namespace {

class SynthMusicBackend final : public MusicBackend {
 public:
  bool open() override {
    audio::AudioDevice& device = audio::audioDevice();
    if (!device.open()) return false;
    // Every track starts with an open: once the synthesizer is up, there is no soundfont to find again.
    audio::MidiSynth& synth = audio::midiSynth();
    return synth.isOpen() || synth.open(device, audio::soundfontPath());
  }
  void close() override { audio::midiSynth().unload(); }
  bool load(const std::string& path) override { return audio::midiSynth().load(path); }
  void preload(const std::string& path) override { audio::midiSynth().preload(path); }
  void play() override { audio::midiSynth().play(); }
  void stop() override { audio::midiSynth().stop(); }
  bool isPlaying() override { return audio::midiSynth().isPlaying(); }
  float position() override {
    audio::MidiSynth& s = audio::midiSynth();
    return audio::musicTimeUnits(s.currentTick(), s.trackInfo().division);
  }
  float length() override {
    const audio::SmfInfo& info = audio::midiSynth().trackInfo();
    return audio::musicTimeUnits(info.lastTick, info.division);
  }
  void setMasterVolume(int hundredthsDb) override { audio::midiSynth().setMasterVolume(hundredthsDb); }
};

SynthMusicBackend gBackend;

}  // namespace

MusicBackend& synthMusicBackend() {
  return gBackend;
}

}  // namespace floeplay
