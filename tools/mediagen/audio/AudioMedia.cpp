/*
 * Renders the sound effects to WAV files in sound, arranges the playlist's tunes into MIDI files
 * in midi, and lists each arranged track there with its cue time. The folders come first, and an
 * error found there ends the run. A later failure is reported and clears the result, but the loops
 * go on, so one run can report several bad files.
 */
#include "audio/AudioMedia.h"

#include <cstdio>
#include <string>

#include "audio/Arranger.h"
#include "audio/SoundEffects.h"
#include "audio/Tunes.h"
#include "audio/WavWriter.h"

namespace floeplay::mediagen {

unsigned cueUnits(unsigned cueTick, int division) {
  // 64 bits, since 32 would overflow from tick 5592406 on. Adding per - 1 before dividing rounds
  // up: tick 1920 at division 480 gives 1474560 / 528000, about 2.8, so 3.
  const unsigned long long scaled = static_cast<unsigned long long>(cueTick) * 768ull;
  const unsigned long long per = 1100ull * static_cast<unsigned long long>(division);
  return static_cast<unsigned>((scaled + per - 1) / per);
}

bool generateAudio(const std::filesystem::path& out) {
  std::error_code ec;
  const std::filesystem::path soundDir = out / "sound", midiDir = out / "midi";
  std::filesystem::create_directories(soundDir, ec);
  std::filesystem::create_directories(midiDir, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", midiDir.c_str(), ec.message().c_str());
    return false;
  }
  bool ok = true;
  for (const NamedSound& s : makeSoundEffects()) {
    if (!writeFile(soundDir / s.file, encodeWav(s.sound))) {
      std::fprintf(stderr, "cannot write %s\n", (soundDir / s.file).c_str());
      ok = false;
    }
  }
  std::string list;
  for (const PlaylistTrack& track : playlistTracks()) {
    const Arrangement a = arrange(track.tune);
    if (!a.error.empty()) {
      std::fprintf(stderr, "%s: %s\n", track.tune.file.c_str(), a.error.c_str());
      ok = false;
      // A tune that failed to arrange gets no MIDI file and no list line.
      continue;
    }
    if (!writeFile(midiDir / track.tune.file, a.midi.encode())) {
      std::fprintf(stderr, "cannot write %s\n", (midiDir / track.tune.file).c_str());
      ok = false;
    }
    list += track.tune.file + " " + std::to_string(cueUnits(a.cueTick, a.midi.division())) + "\n";
  }
  const std::vector<uint8_t> bytes(list.begin(), list.end());
  if (!writeFile(midiDir / "musiclist.txt", bytes)) {
    std::fprintf(stderr, "cannot write %s\n", (midiDir / "musiclist.txt").c_str());
    ok = false;
  }
  return ok;
}

}  // namespace floeplay::mediagen
