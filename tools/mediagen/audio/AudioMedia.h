// Writes the audio half of the installation folder: sound/*.wav, midi/*.mid and midi/musiclist.txt.
#pragma once

#include <filesystem>
#include <string>

namespace floeplay::mediagen {

// Cue time of a track in the player's position units, rounded up so that the action never starts early.
unsigned cueUnits(unsigned cueTick, int division);

// Returns false (with a message on standard error) when a file cannot be made or written.
bool generateAudio(const std::filesystem::path& out);

}  // namespace floeplay::mediagen
