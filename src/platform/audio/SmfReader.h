// Our reader of Standard MIDI Files (format 0 and 1). It walks every event of every track once, so the music player
// knows a file's division and length before the synthesizer has played a note, and it refuses malformed files
// before they reach the synthesizer. Outside files are hostile: every count and length is checked against the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace floeplay::audio {

struct SmfInfo {
  int format = 0;         // 0 or 1
  int division = 0;       // ticks per quarter note (SMPTE time codes are refused)
  int tracks = 0;         // track chunks read
  uint64_t lastTick = 0;  // absolute tick of the last event of any track
};

// Music time counts 768 per quarter note whatever the file's division; positions and lengths are that count
// divided by 1100, fraction dropped at both steps.
constexpr int kMusicTicksPerQuarter = 768;
constexpr int kMusicTimeUnit = 1100;
float musicTimeUnits(uint64_t fileTicks, int division);

// Reads the file held in data[0, size). Returns false with a one-line reason in error (when given) for a file
// that is not a format 0 or 1 Standard MIDI File we can play.
bool readSmf(const uint8_t* data, size_t size, SmfInfo& out, std::string* error = nullptr);

}  // namespace floeplay::audio
