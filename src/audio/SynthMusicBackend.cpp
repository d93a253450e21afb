/*
 * Plays music through the process-wide MIDI synthesizer and picks the soundfont it needs. Opening
 * goes from the audio device to the synthesizer, and only a synthesizer that is not yet open leads
 * to a soundfont choice. The other backend calls go straight to that shared synthesizer, so the
 * backend itself remembers only whether it has reported a failure.
 */
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "audio/MusicBackend.h"
#include "audio/Soundfont.h"
#include "platform/audio/MidiSynth.h"

namespace floeplay {

SoundfontChoice chooseSoundfont(const char* env, const std::function<bool(const std::string&)>& exists) {
  // An empty variable counts as unset. A set one is returned without calling exists, so a wrong
  // path fails at loading and never falls back to the system soundfonts.
  if (env && *env) return {env, true};
  for (const char* path : kSystemSoundfonts)
    if (exists(path)) return {path, false};
  return {"", false};
}

std::string noSoundfontMessage(const SoundfontChoice& choice) {
  if (choice.fromEnvironment)
    return "floeplay: the soundfont " + choice.path +
           " (FLOEPLAY_SOUNDFONT) cannot be loaded: the music is off (the effects still play)";
  if (!choice.path.empty())
    return "floeplay: the soundfont " + choice.path +
           " cannot be loaded: the music is off (the effects still play); set FLOEPLAY_SOUNDFONT to another "
           "General MIDI soundfont";
  std::string tried;
  // Joins the paths with " or ", the first having nothing before it.
  for (const char* path : kSystemSoundfonts) tried += std::string(tried.empty() ? "" : " or ") + path;
  return "floeplay: no General MIDI soundfont at " + tried +
         ": the music is off (the effects still play); install fluid-soundfont-gm or set FLOEPLAY_SOUNDFONT";
}

namespace {

// stat follows symbolic links, so a link to a regular file counts, while a folder or a dangling
// link does not.
bool regularFileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class SynthMusicBackend final : public MusicBackend {
 public:
  bool open() override {
    audio::AudioDevice& device = audio::audioDevice();
    // A device failure returns before the message, leaving told_ false for a later soundfont
    // failure.
    if (!device.open()) return false;
    // Every track starts with an open: once the synthesizer is up, there is no soundfont to find again.
    audio::MidiSynth& synth = audio::midiSynth();
    if (synth.isOpen()) return true;
    const SoundfontChoice choice = chooseSoundfont(std::getenv("FLOEPLAY_SOUNDFONT"), regularFileExists);
    if (!choice.path.empty() && synth.open(device, choice.path)) return true;
    // Said once a run, not at every track.
    if (!told_) std::fprintf(stderr, "%s\n", noSoundfontMessage(choice).c_str());
    told_ = true;
    return false;
  }
  void finishOpening() override { (void)audio::midiSynth().isOpen(); }  // isOpen waits for the soundfont's load
  void close() override { audio::midiSynth().unload(); }
  bool load(const std::string& path) override { return audio::midiSynth().load(path); }
  void preload(const std::string& path) override { audio::midiSynth().preload(path); }
  void play() override { audio::midiSynth().play(); }
  void stop() override { audio::midiSynth().stop(); }
  bool isPlaying() override { return audio::midiSynth().isPlaying(); }
  // Converts with the same division as length(), so the two values can be compared directly.
  float position() override {
    audio::MidiSynth& s = audio::midiSynth();
    return audio::musicTimeUnits(s.currentTick(), s.trackInfo().division);
  }
  float length() override {
    const audio::SmfInfo& info = audio::midiSynth().trackInfo();
    return audio::musicTimeUnits(info.lastTick, info.division);
  }
  void setMasterVolume(int hundredthsDb) override { audio::midiSynth().setMasterVolume(hundredthsDb); }

 private:
  bool told_ = false;
};

SynthMusicBackend gBackend;

}  // namespace

MusicBackend& synthMusicBackend() {
  return gBackend;
}

}  // namespace floeplay
