// The fourteen sound effects of the scene, synthesized from noise, oscillators, filters and resonators.
#pragma once

#include <string>
#include <vector>

#include "audio/Dsp.h"

namespace floeplay::mediagen {

// How loud an effect may be: the RMS of its loudest kLoudnessWindow seconds at most -20.5 dBFS, a few decibels over
// the music in the mix (about -24 dBFS RMS), so that no effect jumps out of it. Peaks stay at kEffectPeak at most.
constexpr double kEffectLoudness = 0.09440608762859234;
constexpr double kLoudnessWindow = 0.4;

struct NamedSound {
  std::string file;  // e.g. "cork_out.wav"
  Sound sound;       // levelled, faded, ready to encode
};

// All fourteen, in the order the program loads them.
std::vector<NamedSound> makeSoundEffects();

}  // namespace floeplay::mediagen
