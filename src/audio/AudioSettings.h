// The application's copies of the sound and music settings, taken from the options when the device resources are
// created. Every effect and music call site reads them here, so the rules live in one place.
#pragma once

#include <string>

#include "audio/MusicPlayer.h"
#include "audio/SoundBank.h"

namespace floeplay {

SoundSettings& soundSettings();
MusicSettings& musicSettings();

// Plays an effect through the sound bank with the application's settings (nothing while sound is off).
void playSound(const char* name);

}  // namespace floeplay
