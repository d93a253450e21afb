// Writes a mono sound as a RIFF WAVE file (PCM, 16 bits), normalised and faded at both ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "audio/Dsp.h"

namespace floeplay::mediagen {

// Peak level every effect is scaled to: -1 dBFS.
constexpr double kEffectPeak = 0.8912509381337456;

// Scales the sound so its largest sample is `peak`, then fades the first `fadeIn` and last `fadeOut` seconds.
void normalise(Sound& sound, double peak, double fadeIn, double fadeOut);

// The complete file: "RIFF" form "WAVE" with a 16-byte "fmt " chunk and the "data" chunk.
std::vector<uint8_t> encodeWav(const Sound& sound);

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace floeplay::mediagen
