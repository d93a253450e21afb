// Turns a tune written as data (a melody line and a chord line) into a full arrangement: intro, several
// passes of the tune with changing lead instruments, a harmony voice, chords in the style's pattern, a bass
// line, drums where the style has them, and a held final chord.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/MidiWriter.h"

namespace floeplay::mediagen {

constexpr int kDivision = 480;  // ticks per quarter note in every file we write

// How the accompaniment moves.
enum class Style {
  Waltz,  // bass on one, chords on two and three
  March,  // bass on the strong beats, chords between (oom-pah)
  Polka,  // fast two-beat: bass on the beats, chord stabs on the off-beats
  Pop,    // driving eighth-note bass, syncopated chords, kit drums
  Hymn,   // chords held for each change, walking half-note bass, timpani
  Harp,   // flowing eighth-note arpeggios over a held bass
};

// One pass through the tune.
struct Section {
  int transpose = 0;  // semitones
  int lead = 0;       // GM program of the melody (0-based)
  int harmony = -1;   // GM program of a second voice a third or sixth below, -1 for none
  int sparkle = -1;   // GM program doubling the melody an octave up (bells), -1 for none
  int intensity = 1;  // 0 soft (no drums), 1 normal, 2 full
  double bpm = 0;     // 0 keeps the tempo
};

struct TuneSpec {
  std::string file;               // e.g. "jingle_bells.mid"
  std::string title;              // track name in the file
  double bpm = 120;               // quarter notes a minute
  int barBeats = 4;               // quarter notes a bar
  int meterDenominatorPower = 2;  // time signature denominator as a power of two (2 = quarters, 3 = eighths)
  Style style = Style::March;
  std::string melody;   // notes: pitch + duration, e.g. "e5q g5e. f#4s r h c5w"; '|' marks bars
  std::string chords;   // chords: "C G7:2 Am/E:1.5"; the number is its length in quarters (default a bar)
  int comp = -1;        // GM program of the chord instrument, -1 for none
  int pad = -1;         // GM program of the held chords, -1 for none
  int bass = 32;        // GM program of the bass
  int timpani = false;  // timpani on the roots in Hymn and March styles
  bool drums = false;
  double volume = 1.0;  // scales every channel's volume, to even out the tracks' loudness
  int introBars = 2;    // accompaniment alone, on the last bars of the progression
  int outroBars = 2;    // the final chord held
  std::vector<Section> sections;
  int cueBar = 0;  // bar (from the file's start) where the scene's action should begin
};

struct Arrangement {
  MidiFile midi{kDivision};
  uint32_t cueTick = 0;
  uint32_t endTick = 0;
  double seconds = 0;  // playing time to the last event
  std::string error;   // non-empty when the tune's data does not add up (bar lengths, unknown tokens)
};

Arrangement arrange(const TuneSpec& spec);

// The player's position units: ticks counted at 768 a quarter, divided by 1100, fraction dropped.
inline uint32_t positionUnits(uint32_t tick, int division) {
  return static_cast<uint32_t>(static_cast<uint64_t>(tick) * 768 / static_cast<uint64_t>(division) / 1100);
}

}  // namespace floeplay::mediagen
