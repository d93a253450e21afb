/*
 * Keeps both settings objects process-wide and hands out mutable references, so a change applies
 * from the next playSound.
 */
#include "audio/AudioSettings.h"

namespace floeplay {

namespace {
SoundSettings gSoundSettings;
MusicSettings gMusicSettings;
}  // namespace

SoundSettings& soundSettings() {
  return gSoundSettings;
}
MusicSettings& musicSettings() {
  return gMusicSettings;
}

void playSound(const char* name) {
  playEffect(soundBank(), name, gSoundSettings);
}

}  // namespace floeplay
