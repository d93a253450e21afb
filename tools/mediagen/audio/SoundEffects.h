// The fourteen sound effects of the scene, synthesized from noise, oscillators, filters and resonators.
#pragma once

#include <string>
#include <vector>

#include "audio/Dsp.h"

namespace floeplay::mediagen {

struct NamedSound {
  std::string file;  // e.g. "cork_out.wav"
  Sound sound;       // normalised, faded, ready to encode
};

// All fourteen, in the order the program loads them.
std::vector<NamedSound> makeSoundEffects();

}  // namespace floeplay::mediagen
