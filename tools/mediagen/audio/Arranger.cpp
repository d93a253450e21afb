/*
 * Turns one tune's melody and chord text into timed MIDI notes by parsing both, checking that they
 * last equally long, then writing an intro, the passes and a held ending. One builder does this in
 * a single run and keeps a clock in quarters that moves forward after each stretch. Melody and
 * accompaniment are placed separately against that clock, and positions become ticks at the point
 * of writing. Notes draw timing and loudness variation from one shared random stream, so adding,
 * removing or reordering calls changes later notes too. Tempo changes must be issued in time order
 * because the playing time is computed from them afterwards.
 */
#include "audio/Arranger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "audio/Dsp.h"

namespace floeplay::mediagen {

namespace {

// Channels of an arrangement.
constexpr int kLeadChannel = 0;
constexpr int kHarmonyChannel = 1;
constexpr int kCompChannel = 2;
constexpr int kPadChannel = 3;
constexpr int kBassChannel = 4;
// This channel and the timpani channel have no track of their own: their events go into the
// harmony and bass tracks.
constexpr int kSparkleChannel = 5;
constexpr int kTimpaniChannel = 6;
// Channels count from 0 here, so 9 is the General MIDI percussion channel usually called 10.
constexpr int kDrumChannel = 9;
constexpr int kTimpaniProgram = 47;

// Drum kit keys (channel 10).
constexpr int kKick = 36, kSnare = 38, kClap = 39, kClosedHat = 42, kPedalHat = 44, kOpenHat = 46, kCrash = 49,
              kRide = 51, kTambourine = 54, kMaracas = 70, kTriangle = 81, kMuteTriangle = 80;

struct Note {
  double start = 0;  // quarters from the melody's first note
  double length = 0;
  int key = -1;  // -1 for a rest
};

struct Melody {
  std::vector<Note> notes;
  double total = 0;
  // Quarters before the first bar line. They count towards total, which must still be whole bars,
  // so the last bar is short by the pickup and the next pass's pickup fills the gap.
  double pickup = 0;
};

struct Chord {
  // Quarters from the first full bar, not from the melody's first note: a melody position needs
  // the pickup subtracted before it is looked up here.
  double start = 0, length = 0;
  int root = 0;                // pitch class
  int bass = 0;                // pitch class of the bass note (the root unless written as a slash chord)
  std::vector<int> intervals;  // from the root
};

// FNV-1a: a seed from the file name that is the same everywhere.
uint64_t fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  // The cast to an unsigned byte stops sign extension where char is signed, and the 64-bit product
  // is meant to wrap.
  for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h;
}

// Reads a letter of either case and an optional accidental, and moves i past them. On failure i
// and pc stay as they were.
bool parsePitchClass(const std::string& s, size_t& i, int& pc) {
  static constexpr int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // a..g
  if (i >= s.size()) return false;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  if (c < 'a' || c > 'g') return false;
  pc = kLetters[c - 'a'];
  ++i;
  if (i < s.size() && s[i] == '#')
    pc += 1, ++i;
  else if (i < s.size() && s[i] == 'b')
    pc -= 1, ++i;
  // Wraps both ends: "Cb" gives -1 and becomes 11, "B#" gives 12 and becomes 0.
  pc = (pc + 12) % 12;
  return true;
}

bool parseDuration(const std::string& s, size_t& i, double& beats) {
  if (i >= s.size()) return false;
  switch (s[i]) {
    case 'w':
      beats = 4;
      break;
    case 'h':
      beats = 2;
      break;
    case 'q':
      beats = 1;
      break;
    case 'e':
      beats = 0.5;
      break;
    case 's':
      beats = 0.25;
      break;
    case 't':
      beats = 1.0 / 3.0;
      break;  // an eighth of a triplet
    default:
      return false;
  }
  ++i;
  // A dot adds half the value again, so "q." is 1.5 quarters.
  if (i < s.size() && s[i] == '.') beats *= 1.5, ++i;
  return true;
}

// Melody tokens: [a-g][#|b]<octave><duration>[.]  or  r<duration>[.]; '|' marks a bar line and is checked.
bool parseMelody(const std::string& text, double barBeats, Melody& out, std::string& error) {
  std::istringstream in(text);
  std::string tok;
  double pos = 0;
  bool firstBar = true;
  while (in >> tok) {
    if (tok == "|") {
      if (firstBar) {
        // With one quarter before the first '|' in a four-quarter bar the pickup is 1, and later
        // bar lines must fall at 5, 9, 13 and so on. A full first bar leaves 0.
        out.pickup = std::fmod(pos, barBeats);
        firstBar = false;
      } else if (std::fabs(std::fmod(pos - out.pickup + 1e-6, barBeats)) > 1e-3) {
        error = "melody bar ends off the beat near position " + std::to_string(pos);
        return false;
      }
      continue;
    }
    size_t i = 0;
    Note n;
    if (tok[0] == 'r') {
      i = 1;
    } else {
      int pc = 0;
      // Flats: the 'b' directly after the letter and before the octave digit.
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(tok[0])));
      static constexpr int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};
      if (c < 'a' || c > 'g') {
        error = "bad melody token " + tok;
        return false;
      }
      pc = kLetters[c - 'a'];
      i = 1;
      if (i < tok.size() && tok[i] == '#')
        pc += 1, ++i;
      else if (i < tok.size() && tok[i] == 'b')
        pc -= 1, ++i;
      if (i >= tok.size() || !std::isdigit(static_cast<unsigned char>(tok[i]))) {
        error = "missing octave in " + tok;
        return false;
      }
      const int octave = tok[i] - '0';
      ++i;
      // Middle C, "c4", is 12 * 5 + 0 = 60. The pitch class is deliberately not wrapped here:
      // "cb4" must come out as 59, just below c4, and wrapping would put it at 71.
      n.key = 12 * (octave + 1) + pc;
    }
    double beats = 0;
    // The whole token must be used up, so stray characters after the duration are an error.
    // "bb4q." reads as key 70 for 1.5 quarters.
    if (!parseDuration(tok, i, beats) || i != tok.size()) {
      error = "bad duration in " + tok;
      return false;
    }
    n.start = pos;
    n.length = beats;
    pos += beats;
    // Rests are stored as well, with key -1; play() skips them.
    out.notes.push_back(n);
  }
  out.total = pos;
  // The small offset keeps a sum of thirds that lands just under a bar from looking almost a full
  // bar too long.
  if (std::fabs(std::fmod(out.total + 1e-6, barBeats)) > 1e-3) {
    error = "melody is not a whole number of bars: " + std::to_string(out.total);
    return false;
  }
  return true;
}

// Intervals are semitones above the root, and an empty quality is a major triad. The third entry
// must remain the chord's fifth because pattern() picks its alternate bass note by that index.
bool chordIntervals(const std::string& q, std::vector<int>& iv) {
  if (q.empty())
    iv = {0, 4, 7};
  else if (q == "m")
    iv = {0, 3, 7};
  else if (q == "7")
    iv = {0, 4, 7, 10};
  else if (q == "m7")
    iv = {0, 3, 7, 10};
  else if (q == "maj7")
    iv = {0, 4, 7, 11};
  else if (q == "dim")
    iv = {0, 3, 6};
  else if (q == "dim7")
    iv = {0, 3, 6, 9};
  else if (q == "aug")
    iv = {0, 4, 8};
  else if (q == "sus4")
    iv = {0, 5, 7};
  else if (q == "6")
    iv = {0, 4, 7, 9};
  else if (q == "m6")
    iv = {0, 3, 7, 9};
  else if (q == "9")
    iv = {0, 4, 7, 10, 14};
  else
    return false;
  return true;
}

// Chord tokens: Root[#|b][quality][/Bass][:quarters]; '|' is ignored.
bool parseChords(const std::string& text, double barBeats, std::vector<Chord>& out, double& total, std::string& error) {
  std::istringstream in(text);
  std::string tok;
  double pos = 0;
  while (in >> tok) {
    if (tok == "|") continue;
    Chord c;
    size_t i = 0;
    if (!parsePitchClass(tok, i, c.root)) {
      error = "bad chord " + tok;
      return false;
    }
    // The quality is whatever stands between the root and the first '/' or ':'. "Am/E:1.5" gives
    // root 9, quality "m", bass 4 and length 1.5.
    const size_t end = tok.find_first_of("/:", i);
    const std::string quality = tok.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (!chordIntervals(quality, c.intervals)) {
      error = "unknown chord quality in " + tok;
      return false;
    }
    c.bass = c.root;
    i = end == std::string::npos ? tok.size() : end;
    if (i < tok.size() && tok[i] == '/') {
      ++i;
      if (!parsePitchClass(tok, i, c.bass)) {
        error = "bad bass note in " + tok;
        return false;
      }
    }
    c.length = barBeats;
    if (i < tok.size() && tok[i] == ':') c.length = std::atof(tok.c_str() + i + 1);
    // atof gives 0 for text that is not a number, so this test also catches a missing or
    // unreadable length.
    if (c.length <= 0) {
      error = "bad chord length in " + tok;
      return false;
    }
    c.start = pos;
    pos += c.length;
    out.push_back(c);
  }
  total = pos;
  // Empty text fails without a message; arrange() then supplies a general one.
  return !out.empty();
}

// Places a key of pitch class pc in [lo, lo + 11].
int placeKey(int pc, int lo) {
  // The second modulo is needed because % keeps the sign: for pitch class 0 and lo 33, -33 % 12 is
  // -9, which becomes 3 and gives key 36.
  return lo + ((pc - lo) % 12 + 12) % 12;
}

// A close voicing of the chord whose centre lies nearest `centre`.
std::vector<int> voicing(const Chord& c, int transpose, double centre) {
  // Tries each inversion from three octaves and keeps the one whose average key is nearest the
  // centre, so successive chords move little. Around 63, C major becomes 60 64 67 and G major 59
  // 62 67.
  std::vector<int> best;
  double bestDistance = 1e9;
  // Four voices at most: a "9" chord loses its ninth here.
  const size_t n = std::min<size_t>(c.intervals.size(), 4);
  for (size_t inversion = 0; inversion < n; ++inversion) {
    for (int base = 48; base <= 72; base += 12) {
      std::vector<int> keys;
      int prev = -1;
      for (size_t k = 0; k < n; ++k) {
        const int pc = (c.root + transpose + c.intervals[(inversion + k) % n]) % 12;
        int key = placeKey(pc, base);
        while (key <= prev) key += 12;
        keys.push_back(key);
        prev = key;
      }
      double mean = 0;
      for (int k : keys) mean += k;
      mean /= static_cast<double>(keys.size());
      const double d = std::fabs(mean - centre);
      // The strict comparison keeps the first candidate found when two are equally near.
      if (d < bestDistance) bestDistance = d, best = keys;
    }
  }
  return best;
}

// Meant for one build() call, since the parsed notes, chords and tempos pile up in its members. It
// holds references to the spec and the arrangement, and both must outlive it.
class Builder {
 public:
  Builder(const TuneSpec& spec, Arrangement& out)
      : spec_(spec),
        out_(out),
        rng_(fnv1a(spec.file)),
        bar_(spec.barBeats),
        conductor_(out.midi.addTrack(spec.title)),
        lead_(out.midi.addTrack("melody")),
        harmony_(out.midi.addTrack("harmony")),
        comp_(out.midi.addTrack("chords")),
        pad_(out.midi.addTrack("pad")),
        bass_(out.midi.addTrack("bass")),
        drums_(out.midi.addTrack("drums")) {}

  bool build() {
    if (!parseMelody(spec_.melody, bar_, melody_, out_.error)) return false;
    double chordTotal = 0;
    if (!parseChords(spec_.chords, bar_, chords_, chordTotal, out_.error)) return false;
    // Every pass advances the clock by the melody's length for both parts, so a mismatch would let
    // the chords drift or leave a hole.
    if (std::fabs(chordTotal - melody_.total) > 1e-3) {
      out_.error = "chords last " + std::to_string(chordTotal) + " quarters, melody " + std::to_string(melody_.total);
      return false;
    }
    if (spec_.sections.empty()) {
      out_.error = "no sections";
      return false;
    }
    setup();
    double at = 0;  // quarters
    // A pickup forces at least one intro bar; otherwise the first pass would begin before time 0.
    const int intro = std::max(spec_.introBars, melody_.pickup > 0 ? 1 : 0);
    // Intro: the progression's last bars, accompaniment only.
    const double introStart = melody_.total - intro * bar_;
    // A copy, so that the intro can be held to intensity 1 without changing the first section
    // itself.
    Section first = spec_.sections.front();
    first.intensity = std::min(first.intensity, 1);
    accompany(at, introStart, melody_.total, first, true);
    at += intro * bar_;
    for (size_t s = 0; s < spec_.sections.size(); ++s) {
      const Section& sec = spec_.sections[s];
      if (sec.bpm > 0) setTempo(at, sec.bpm);
      sectionStart(at, sec, s);
      const bool last = s + 1 == spec_.sections.size();
      // Slows the final bar to 90%, and the outro then takes 85% of that: 120 becomes 108, then
      // 91.8.
      if (last && spec_.outroBars > 0) setTempo(at + melody_.total - bar_, currentBpm_ * 0.9);
      play(at, sec, last);
      accompany(at, 0, melody_.total, sec, false);
      at += melody_.total;
    }
    // Outro: the tonic held, with a final flourish.
    const Section& lastSec = spec_.sections.back();
    if (spec_.outroBars > 0) {
      setTempo(at, currentBpm_ * 0.85);
      const double hold = spec_.outroBars * bar_;
      // The last chord of the progression serves as the final chord, whatever it is.
      Chord tonic = chords_.back();
      tonic.start = 0;
      tonic.length = hold;
      holdChord(at, tonic, lastSec, hold);
    }
    const double endQuarters = at + spec_.outroBars * bar_;
    const uint32_t end = ticks(endQuarters + 1.5);  // let the last notes ring out
    // Lifts the sustain pedal (controller 64), which the Harp and Hymn styles leave down on the
    // chord channel.
    for (int ch = 0; ch < 16; ++ch)
      if (ch != kDrumChannel) conductor_.controller(end, ch, 64, 0);
    out_.endTick = end;
    out_.cueTick = ticks(spec_.cueBar * bar_);
    // Must come after the last setTempo(), since it sums over the recorded tempos.
    out_.seconds = secondsAt(end);
    return true;
  }

 private:
  // Negative times become 0. Rounding absolute positions, not steps, keeps errors from adding up:
  // triplet eighths fall at 0, 160 and 320.
  uint32_t ticks(double quarters) const {
    return static_cast<uint32_t>(std::lround(std::max(0.0, quarters) * kDivision));
  }

  // Call in ascending time: secondsAt() walks the list as stored and stops at the first later
  // entry.
  void setTempo(double at, double bpm) {
    currentBpm_ = bpm;
    tempos_.push_back({ticks(at), bpm});
    conductor_.tempo(ticks(at), bpm);
  }

  // Adds up the stretches between tempo changes. 960 ticks at 120 and then 480 at 60 make 1 + 1 =
  // 2 seconds. The starting 120 has no effect because setup() records a tempo at tick 0.
  double secondsAt(uint32_t tick) const {
    double seconds = 0;
    uint32_t from = 0;
    double bpm = 120;
    for (const auto& [t, b] : tempos_) {
      if (t >= tick) break;
      seconds += (t - from) / static_cast<double>(kDivision) * 60.0 / bpm;
      from = t;
      bpm = b;
    }
    return seconds + (tick - from) / static_cast<double>(kDivision) * 60.0 / bpm;
  }

  // Accents the first beat by 8 and other whole beats by 3, then adds a random offset. The lower
  // limit is 1 because a MIDI note-on with velocity 0 means note-off.
  int humanVelocity(int base, double beatInBar) {
    int v = base;
    if (std::fabs(beatInBar) < 1e-6)
      v += 8;
    else if (std::fabs(std::fmod(beatInBar, 1.0)) < 1e-6)
      v += 3;
    return std::clamp(v + rng_.below(11) - 5, 1, 127);
  }

  // Delays a note by a few ticks and does not bring it forward, so it cannot fall before time 0.
  uint32_t jitter(double at) { return ticks(at) + static_cast<uint32_t>(rng_.below(7)); }

  void setup() {
    // A bar is stored in quarters, so a metre written in eighths needs twice the count: 3 quarters
    // become 6 eighths.
    conductor_.timeSignature(0, spec_.meterDenominatorPower == 3 ? bar_ * 2 : bar_, spec_.meterDenominatorPower);
    setTempo(0, spec_.bpm);
    // A negative program skips the program change but still sets volume, expression, pan, reverb
    // and chorus. The sparkle channel relies on this and gets its program from sectionStart().
    auto init = [&](MidiTrack& t, int ch, int program, int volume, int pan, int reverb) {
      if (program >= 0) t.program(0, ch, program);
      t.controller(0, ch, 7, static_cast<int>(std::lround(std::min(127.0, volume * spec_.volume))));
      t.controller(0, ch, 11, 127);
      t.controller(0, ch, 10, pan);
      t.controller(0, ch, 91, reverb);
      t.controller(0, ch, 93, 20);
    };
    init(lead_, kLeadChannel, spec_.sections.front().lead, 102, 64, 50);
    init(harmony_, kHarmonyChannel, spec_.sections.front().harmony, 80, 80, 50);
    init(comp_, kCompChannel, spec_.comp, spec_.style == Style::Hymn ? 50 : 92, 44, 45);
    init(pad_, kPadChannel, spec_.pad, spec_.style == Style::Harp ? 72 : 54, 84, 70);
    init(bass_, kBassChannel, spec_.bass, 100, 60, 25);
    init(harmony_, kSparkleChannel, -1, 76, 96, 60);
    init(bass_, kTimpaniChannel, kTimpaniProgram, 92, 64, 50);
    drums_.controller(0, kDrumChannel, 7, static_cast<int>(std::lround(std::min(127.0, 88 * spec_.volume))));
    drums_.controller(0, kDrumChannel, 91, 40);
  }

  void sectionStart(double at, const Section& sec, size_t index) {
    // Changes instruments 10 ticks before the pass's pickup so that its first note already has the
    // new sound. The min() stops the unsigned subtraction from wrapping near 0.
    const uint32_t t = at > 0 ? ticks(at - melody_.pickup) - std::min<uint32_t>(ticks(at - melody_.pickup), 10) : 0;
    lead_.program(t, kLeadChannel, sec.lead);
    if (sec.harmony >= 0) harmony_.program(t, kHarmonyChannel, sec.harmony);
    if (sec.sparkle >= 0) harmony_.program(t, kSparkleChannel, sec.sparkle);
    if (spec_.drums && sec.intensity > 0 && (index > 0 || sec.intensity > 1))
      drums_.note(ticks(at), 240, kDrumChannel, kCrash, 96);
  }

  // The tolerance hands a position on a boundary to the chord that starts there. Positions past
  // the end get the last chord.
  const Chord& chordAt(double pos) const {
    for (const Chord& c : chords_)
      if (pos < c.start + c.length - 1e-6) return c;
    return chords_.back();
  }

  // The melody of one pass, with its harmony and bell voices; `at` is where its first full bar starts.
  void play(double at, const Section& sec, bool last) {
    const double origin = at - melody_.pickup;
    const bool legato = spec_.style == Style::Harp || spec_.style == Style::Hymn;
    const int base = 78 + 12 * sec.intensity;
    for (size_t k = 0; k < melody_.notes.size(); ++k) {
      const Note& n = melody_.notes[k];
      if (n.key < 0) continue;
      double length = n.length;
      // The final note of the last pass rings through the outro. With a pickup of 1 and two outro
      // bars of 4 it gains 8.75 quarters, before the shortening below.
      if (last && k == melody_.notes.size() - 1) length += melody_.pickup + spec_.outroBars * bar_ - 0.25;
      const double start = origin + n.start;
      // Four extra bars keep the value positive for pickup notes: with a pickup of 1 in a
      // four-quarter bar, the first note gives 15 mod 4 = 3, the fourth beat.
      const double inBar = std::fmod(n.start - melody_.pickup + 4 * bar_, bar_);
      const int key = n.key + sec.transpose;
      const uint32_t on = jitter(start);
      const uint32_t len = ticks(length * (legato ? 0.98 : 0.9));
      const int vel = humanVelocity(base, inBar);
      lead_.note(on, len, kLeadChannel, key, vel);
      // Reuses the melody's jittered start so that both voices strike together.
      if (sec.sparkle >= 0) harmony_.note(on, std::min<uint32_t>(len, ticks(0.5)), kSparkleChannel, key + 12, vel - 12);
      if (sec.harmony >= 0 && n.length >= 0.5) {
        // Pickup notes come before the progression's start, so they take the chord at its end.
        const Chord& c = chordAt(n.start - melody_.pickup < 0 ? melody_.total - 0.01 : n.start - melody_.pickup);
        int best = -1;
        for (int iv : c.intervals) {
          const int pc = (c.root + sec.transpose + iv) % 12;
          // Looks 3 to 9 semitones below the melody and keeps the highest chord tone. For key 76
          // over C major, 67 and 72 qualify and 72 wins; if nothing fits, the note has no harmony.
          for (int cand = key - 9; cand <= key - 3; ++cand)
            if (((cand % 12) + 12) % 12 == pc) best = std::max(best, cand);
        }
        if (best > 0) harmony_.note(on + 3, len, kHarmonyChannel, best, vel - 14);
      }
    }
  }

  int bassKey(int pc, int transpose) const { return placeKey((pc + transpose) % 12, 33); }

  // The accompaniment of the progression between from and to (quarters into it), placed at `at`.
  void accompany(double at, double from, double to, const Section& sec, bool intro) {
    const int tr = sec.transpose;
    const int intensity = sec.intensity;
    double lastChordStart = -1;
    for (double pos = from; pos < to - 1e-6; pos += bar_) {
      const double barAt = at + (pos - from);
      // Counted from the progression's start, not the file's, so alternating bars stay aligned
      // with the tune in each pass and in the intro.
      const int barIndex = static_cast<int>(std::lround(pos / bar_));
      // Chords that fall inside this bar.
      for (const Chord& c : chords_) {
        if (c.start + c.length <= pos + 1e-6 || c.start >= pos + bar_ - 1e-6) continue;
        // A chord longer than a bar is cut at the bar lines. Eight quarters in a four-quarter
        // metre give two calls to pattern(), and newChord is true in the first alone.
        const double cs = std::max(c.start, pos), ce = std::min(c.start + c.length, pos + bar_);
        const double t0 = barAt + (cs - pos), len = ce - cs;
        const bool newChord = c.start != lastChordStart;
        lastChordStart = c.start;
        pattern(c, t0, len, cs - pos, tr, intensity, newChord, barIndex, intro);
      }
      if (spec_.drums && intensity > 0) drumBar(barAt, intensity, barIndex, intro);
    }
  }

  // One chord's share of a bar: `offset` is where it starts within the bar, `len` how long it lasts.
  void pattern(const Chord& c, double t0, double len, double offset, int tr, int intensity, bool newChord, int barIndex,
               bool intro) {
    const std::vector<int> v = voicing(c, tr, spec_.style == Style::Harp ? 60 : 63);
    const int root = bassKey(c.bass, tr);
    const int fifth = bassKey(c.root + c.intervals[std::min<size_t>(2, c.intervals.size() - 1)], tr);
    const int compVel = 64 + 10 * intensity;
    const int bassVel = 84 + 8 * intensity;
    // The fixed beat of 0.5 avoids the accents of humanVelocity(). Polka and Pop spread the notes
    // from low to high, about 10 ticks apart.
    auto chordHit = [&](double at, double length, int vel) {
      if (spec_.comp < 0) return;
      double strum = 0;
      for (int k : v) {
        comp_.note(jitter(at + strum), ticks(length), kCompChannel, k, humanVelocity(vel, 0.5));
        if (spec_.style == Style::Polka || spec_.style == Style::Pop) strum += 0.02;
      }
    };
    // The held pad follows every chord change.
    if (spec_.pad >= 0 && (newChord || offset == 0))
      for (int k : v) pad_.note(ticks(t0), ticks(len) - 8, kPadChannel, k, 50 + 8 * intensity);
    // Lifts the pedal at a chord change to clear the old harmony and presses it again 12 ticks
    // later, while the new notes are held.
    if (spec_.comp >= 0 && (spec_.style == Style::Harp || spec_.style == Style::Hymn) && newChord) {
      comp_.controller(ticks(t0), kCompChannel, 64, 0);
      comp_.controller(ticks(t0) + 12, kCompChannel, 64, 127);
    }
    // Passes the beat within the bar and the time in the file. Since the beat starts from offset,
    // a chord entering mid-bar continues the pattern: in March, one entering on beat 2 starts with
    // the fifth.
    auto steps = [&](double step, auto&& fn) {
      for (double b = 0; b < len - 1e-6; b += step) fn(offset + b, t0 + b);
    };
    switch (spec_.style) {
      case Style::Waltz:
        steps(1.0, [&](double beat, double at) {
          if (std::fabs(beat) < 1e-6)
            bass_.note(jitter(at), ticks(0.9), kBassChannel, barIndex % 2 ? fifth : root, humanVelocity(bassVel, 0));
          else
            chordHit(at, 0.45, compVel);
        });
        if (offset == 0 && len < bar_ - 1e-6) {
        }  // a chord change inside a bar keeps the pattern
        break;
      case Style::March:
        steps(1.0, [&](double beat, double at) {
          const int b = static_cast<int>(std::lround(beat));
          if (b % 2 == 0)
            bass_.note(jitter(at), ticks(0.8), kBassChannel, (b / 2) % 2 ? fifth : root, humanVelocity(bassVel, beat));
          else
            chordHit(at, 0.5, compVel);
          if (spec_.timpani && b % 2 == 0 && intensity > 1)
            bass_.note(ticks(at), ticks(0.8), kTimpaniChannel, root + 12, 80);
        });
        break;
      case Style::Polka:
        steps(0.5, [&](double beat, double at) {
          const double frac = std::fmod(beat, 1.0);
          if (frac < 1e-6) {
            const int b = static_cast<int>(std::lround(beat));
            bass_.note(jitter(at), ticks(0.4), kBassChannel, b % 2 ? fifth : root, humanVelocity(bassVel, beat));
          } else {
            chordHit(at, 0.3, compVel);
          }
        });
        break;
      case Style::Pop: {
        steps(0.5, [&](double beat, double at) {
          // Eighths within the bar. Chords strike on 0, 3 and 6, a 3+3+2 grouping, and the bass
          // takes the fifth on 3 and 6 and the upper octave on 7.
          const int e = static_cast<int>(std::lround(beat * 2));
          int key = root;
          if (e % 8 == 3 || e % 8 == 6) key = fifth;
          if (e % 8 == 7) key = root + 12;
          if (intensity > 0 || e % 2 == 0)
            bass_.note(jitter(at), ticks(0.42), kBassChannel, key, humanVelocity(bassVel - 6, beat));
          if (e % 8 == 0 || e % 8 == 3 || e % 8 == 6) chordHit(at, e % 8 == 0 ? 1.3 : 0.9, compVel);
        });
        break;
      }
      case Style::Hymn:
        // The written length stops at this bar's end; the pedal carries the chord through later
        // bars, where newChord is false.
        if (newChord) chordHit(t0, len - 0.05, compVel);
        steps(2.0, [&](double beat, double at) {
          const bool down = std::fabs(beat) < 1e-6;
          bass_.note(jitter(at), ticks(std::min(2.0, len) * 0.95), kBassChannel, down || intro ? root : fifth,
                     humanVelocity(bassVel, beat));
          if (spec_.timpani && intensity > 0)
            bass_.note(ticks(at), ticks(0.6), kTimpaniChannel, root + 12, 70 + 15 * intensity);
        });
        if (!newChord && len >= 2) {
        }  // a held chord over two bars keeps sounding
        break;
      case Style::Harp: {
        // Rising and falling broken chord over two octaves, one note an eighth.
        std::vector<int> arp;
        const int lo = placeKey((c.bass + tr) % 12, 43);
        arp.push_back(lo);
        for (int oct = 0; oct < 2; ++oct)
          for (int iv : c.intervals) {
            const int k = placeKey((c.root + tr + iv) % 12, 55) + 12 * oct;
            if (std::find(arp.begin(), arp.end(), k) == arp.end()) arp.push_back(k);
          }
        // placeKey() folds every tone into one octave from 55, so interval order is not pitch
        // order: C major yields 60, 64, 55 before sorting. The bass note lies below 55 and stays
        // first.
        std::sort(arp.begin() + 1, arp.end());
        const size_t span = std::min<size_t>(arp.size(), 6);
        steps(0.5, [&](double beat, double at) {
          const int e = static_cast<int>(std::lround(beat * 2));
          // Runs up and back without repeating either end. Six notes make a cycle of 10, so the
          // eight eighths of a four-quarter bar use 0 1 2 3 4 5 4 3.
          const int cycle = static_cast<int>(2 * span - 2);
          int idx = e % cycle;
          if (idx >= static_cast<int>(span)) idx = cycle - idx;
          if (spec_.comp >= 0)
            comp_.note(jitter(at), ticks(1.5), kCompChannel, arp[static_cast<size_t>(idx)],
                       humanVelocity(compVel - 4 + (idx == 0 ? 8 : 0), beat));
        });
        if (newChord) bass_.note(ticks(t0), ticks(len * 0.98), kBassChannel, root, humanVelocity(bassVel - 20, 0));
        break;
      }
    }
  }

  void drumBar(double at, int intensity, int barIndex, bool intro) {
    auto hit = [&](double beat, int key, int vel) {
      drums_.note(ticks(at + beat), 60, kDrumChannel, key, humanVelocity(vel, beat));
    };
    const int full = intensity > 1 ? 12 : 0;
    switch (spec_.style) {
      case Style::Pop:
        for (int e = 0; e < bar_ * 2; ++e) {
          const double b = e * 0.5;
          hit(b, kClosedHat, e % 2 ? 52 : 66);
          hit(b, e % 2 ? kMaracas : kTambourine, e % 2 ? 52 : 62);  // sleigh-bell shimmer
          // Kick on eighths 0 and 4, plus 5 at full intensity; the backbeat below falls on 2 and
          // 6.
          if (e % 4 == 0 || (intensity > 1 && e % 8 == 5)) hit(b, kKick, 92 + full);
          if (e % 4 == 2) hit(b, intro ? kClap : kSnare, 82 + full);
        }
        break;
      case Style::March:
        for (int b = 0; b < bar_; ++b) {
          if (b % 2 == 0) hit(b, kKick, 84 + full);
          hit(b + 0.5, kSnare, 50 + full);
          if (b % 2 == 1) hit(b, kSnare, 74 + full);
          // At full intensity the last beat of every fourth bar gains the two missing sixteenths
          // as a fill.
          if (intensity > 1 && b == bar_ - 1 && barIndex % 4 == 3) {
            hit(b + 0.25, kSnare, 60);
            hit(b + 0.75, kSnare, 70);
          }
        }
        break;
      case Style::Polka:
        for (int b = 0; b < bar_; ++b) {
          hit(b, kKick, 82 + full);
          hit(b + 0.5, kSnare, 66 + full);
          hit(b + 0.5, kTambourine, 60 + full);
        }
        break;
      case Style::Waltz:
        hit(0, kKick, 66 + full);
        for (int b = 1; b < bar_; ++b) hit(b, barIndex % 2 ? kPedalHat : kMuteTriangle, 50 + full);
        if (barIndex % 4 == 0) hit(0, kTriangle, 64 + full);
        if (intensity > 1) hit(0, kRide, 52);
        break;
      case Style::Hymn:
        if (barIndex % 2 == 0) hit(0, kRide, 44 + full);
        // A snare roll over the last two quarters of every fourth bar, rising from 40 to 82 before
        // variation.
        if (intensity > 1 && barIndex % 4 == 3)
          for (int k = 0; k < 8; ++k) hit(bar_ - 2 + k * 0.25, kSnare, 40 + k * 6);
        break;
      case Style::Harp:
        if (barIndex % 2 == 0) hit(0, kTriangle, 40 + full);
        break;
    }
    (void)kOpenHat;
  }

  void holdChord(double at, const Chord& c, const Section& sec, double hold) {
    const std::vector<int> v = voicing(c, sec.transpose, 63);
    const int root = bassKey(c.bass, sec.transpose);
    const uint32_t len = ticks(hold - 0.1);
    if (spec_.comp >= 0) {
      if (spec_.style == Style::Harp) {
        // A last rolled chord.
        for (size_t k = 0; k < v.size(); ++k) comp_.note(ticks(at + 0.12 * k), len, kCompChannel, v[k], 70);
        // Tops the roll with the lowest voice an octave higher, one step after the last chord
        // note.
        comp_.note(ticks(at + 0.12 * v.size()), len, kCompChannel, v[0] + 12, 74);
      } else {
        for (int k : v) comp_.note(ticks(at), len, kCompChannel, k, 74);
      }
    }
    if (spec_.pad >= 0)
      for (int k : v) pad_.note(ticks(at), len, kPadChannel, k, 64);
    bass_.note(ticks(at), len, kBassChannel, root, 92);
    // Twelve strokes 60 ticks apart, each 50 long so that it ends before the next, growing from 60
    // to 104.
    if (spec_.timpani)
      for (int k = 0; k < 12; ++k) bass_.note(ticks(at + k * 0.125), 50, kTimpaniChannel, root + 12, 60 + 4 * k);
    if (spec_.drums) {
      drums_.note(ticks(at), 480, kDrumChannel, kCrash, 100);
      drums_.note(ticks(at), 120, kDrumChannel, kKick, 100);
    }
  }

  // Members are initialised in declaration order, so the order of the track references below
  // decides the order in which tracks are added.
  const TuneSpec& spec_;
  Arrangement& out_;
  Rng rng_;
  double bar_;
  double currentBpm_ = 120;
  Melody melody_;
  std::vector<Chord> chords_;
  std::vector<std::pair<uint32_t, double>> tempos_;
  MidiTrack& conductor_;
  MidiTrack& lead_;
  MidiTrack& harmony_;
  MidiTrack& comp_;
  MidiTrack& pad_;
  MidiTrack& bass_;
  MidiTrack& drums_;
};

}  // namespace

// A failed build still returns an arrangement, with its tracks already added, so callers must
// check error before using the result.
Arrangement arrange(const TuneSpec& spec) {
  Arrangement out;
  Builder builder(spec, out);
  if (!builder.build() && out.error.empty()) out.error = "cannot arrange " + spec.file;
  return out;
}

}  // namespace floeplay::mediagen
