// Which General MIDI soundfont the music plays through, and the one line a user reads when there is none.
#pragma once

#include <functional>
#include <string>

namespace floeplay {

// The General MIDI soundfonts Debian's packages install, in the order they are looked for: the SoundFont 2
// alternative (fluid-soundfont-gm, timgm6mb-soundfont), then the SoundFont 3 one (musescore-general-soundfont),
// which FluidSynth reads as well.
inline constexpr const char* kSystemSoundfonts[] = {"/usr/share/sounds/sf2/default-GM.sf2",
                                                    "/usr/share/sounds/sf3/default-GM.sf3"};

struct SoundfontChoice {
  std::string path;      // the soundfont to load; empty when none of the system's is there
  bool fromEnvironment;  // FLOEPLAY_SOUNDFONT named it
};

// FLOEPLAY_SOUNDFONT when it is set (env, may be null), else the first of kSystemSoundfonts that exists.
SoundfontChoice chooseSoundfont(const char* env, const std::function<bool(const std::string&)>& exists);

// The line for standard error when the choice cannot be loaded: which soundfont was tried, that the music is off
// and what to do about it.
std::string noSoundfontMessage(const SoundfontChoice& choice);

}  // namespace floeplay
