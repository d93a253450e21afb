#include "audio/SoundEffects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/WavWriter.h"

namespace floeplay::mediagen {

namespace {

constexpr int kRate = 44100;
using Kind = Biquad::Kind;

Sound blank(double seconds) {
  Sound s;
  s.rate = kRate;
  s.samples.assign(static_cast<size_t>(seconds * kRate), 0.0);
  return s;
}

double timeOf(size_t i) {
  return static_cast<double>(i) / kRate;
}

// The RMS of the loudest stretch of kLoudnessWindow seconds (the whole sound when it is shorter): how loud the
// effect is heard against the music, which a peak does not tell (a pipe's steady tone and a bang of the same peak
// differ by 10 dB).
double loudness(const Sound& s) {
  const size_t n = s.samples.size();
  const size_t w = std::min(n, static_cast<size_t>(kLoudnessWindow * s.rate));
  if (w == 0) return 0;
  double sum = 0, best = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += s.samples[i] * s.samples[i];
    if (i >= w) sum -= s.samples[i - w] * s.samples[i - w];
    if (i + 1 >= w) best = std::fmax(best, sum);
  }
  return std::sqrt(best / static_cast<double>(w));
}

// Fades and peaks the effect at kEffectPeak, then brings its loudness down to kEffectLoudness: every effect sits a
// few decibels over the music, so none jumps out of the mix. One that is quieter than that stays at its peak.
void level(Sound& s, double fadeIn, double fadeOut) {
  normalise(s, kEffectPeak, fadeIn, fadeOut);
  const double loud = loudness(s);
  if (loud <= kEffectLoudness) return;
  const double gain = kEffectLoudness / loud;
  for (double& v : s.samples) v *= gain;
}

// A small outdoor-sounding reverb (four combs into two all-passes), mixed in at `wet`.
void addReverb(Sound& s, double wet, double roomSeconds) {
  constexpr std::array<int, 4> kCombs = {1557, 1617, 1491, 1422};
  constexpr std::array<int, 2> kAllpasses = {225, 556};
  const double feedback = std::pow(0.001, (1500.0 / kRate) / roomSeconds);
  std::vector<double> out(s.samples.size(), 0.0);
  for (int len : kCombs) {
    std::vector<double> buf(static_cast<size_t>(len), 0.0);
    double damp = 0;
    size_t pos = 0;
    for (size_t i = 0; i < s.samples.size(); ++i) {
      const double y = buf[pos];
      damp = y * 0.7 + damp * 0.3;
      buf[pos] = s.samples[i] + damp * feedback;
      out[i] += y * 0.25;
      pos = (pos + 1) % buf.size();
    }
  }
  for (int len : kAllpasses) {
    std::vector<double> buf(static_cast<size_t>(len), 0.0);
    size_t pos = 0;
    for (double& v : out) {
      const double b = buf[pos];
      const double y = -v + b;
      buf[pos] = v + b * 0.5;
      v = y;
      pos = (pos + 1) % buf.size();
    }
  }
  for (size_t i = 0; i < s.samples.size(); ++i) s.samples[i] += wet * out[i];
}

// A voiced source: band-limited sawtooth-like pulse with a gentle spectral tilt.
class Voice {
 public:
  double next(double f0) {
    phase_ += f0 / kRate;
    if (phase_ >= 1) phase_ -= 1;
    double v = 0;
    const int harmonics = static_cast<int>(5000.0 / f0);
    for (int k = 1; k <= harmonics; ++k) v += std::sin(2 * kPi * k * phase_) / (k * std::sqrt(static_cast<double>(k)));
    return v;
  }

 private:
  double phase_ = 0;
};

// Three parallel formant resonators, retuned every 64 samples.
class Formants {
 public:
  void tune(const std::array<double, 3>& f, const std::array<double, 3>& bw) {
    for (int k = 0; k < 3; ++k) filters_[k].set(Kind::BandPass, f[k], f[k] / bw[k], kRate);
  }
  double process(double x) {
    return filters_[0].process(x) + 0.6 * filters_[1].process(x) + 0.3 * filters_[2].process(x);
  }

 private:
  std::array<Biquad, 3> filters_;
};

struct Vowel {
  std::array<double, 3> f;
};
constexpr Vowel kA{{750, 1200, 2600}};
constexpr Vowel kE{{530, 1850, 2500}};
constexpr Vowel kI{{300, 2250, 3000}};
constexpr Vowel kU{{320, 800, 2400}};
constexpr Vowel kO{{480, 900, 2500}};

std::array<double, 3> mixVowel(const Vowel& a, const Vowel& b, double x) {
  return {lerp(a.f[0], b.f[0], x), lerp(a.f[1], b.f[1], x), lerp(a.f[2], b.f[2], x)};
}

// ---- the effects ----

Sound click() {
  Sound s = blank(0.08);
  Rng rng(1);
  Biquad bp;
  bp.set(Kind::BandPass, 3200, 2.0, kRate);
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    const double tick = bp.process(rng.noise()) * attackDecay(t, 0.0004, 0.004);
    const double tone = std::sin(2 * kPi * 1900 * t) * attackDecay(t, 0.0005, 0.012) * 0.5;
    s.samples[i] = tick + tone;
  }
  level(s, 0.0003, 0.02);
  return s;
}

Sound gumBurst() {
  Sound s = blank(0.55);
  Rng rng(2);
  Biquad lp, flap;
  flap.set(Kind::BandPass, 420, 3.0, kRate);
  double phase = 0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    lp.set(Kind::LowPass, 600 + 7000 * std::exp(-t / 0.02), 0.8, kRate);
    const double crack = lp.process(rng.noise()) * attackDecay(t, 0.0008, 0.025);
    const double f = 70 + 130 * std::exp(-t / 0.04);
    phase += f / kRate;
    const double thump = std::sin(2 * kPi * phase) * attackDecay(t, 0.002, 0.07) * 0.9;
    // The deflating skin flutters a little after the pop.
    const double flutter = flap.process(rng.noise()) * bump(t, 0.02, 0.22) * (0.6 + 0.4 * std::sin(2 * kPi * 38 * t));
    s.samples[i] = crack + thump + flutter * 1.4;
  }
  addReverb(s, 0.15, 0.4);
  level(s, 0.0005, 0.05);
  return s;
}

// Chewing: each bite is a cluster of tiny wet squelches (short resonant pings in the mouth's range) over a soft,
// dark body of noise, ending in the jaw closing.
Sound gumEat() {
  Sound s = blank(1.7);
  Rng rng(3);
  constexpr std::array<double, 5> kChews = {0.05, 0.37, 0.68, 0.99, 1.3};
  Biquad body;
  body.set(Kind::LowPass, 900, 0.7, kRate);
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    double env = 0;
    for (double c : kChews) env += bump(t, c, c + 0.22);
    s.samples[i] = body.process(rng.noise()) * env * 0.5;
  }
  for (size_t k = 0; k < kChews.size(); ++k) {
    const double c = kChews[k];
    // Squelches, densest in the middle of the bite.
    for (int g = 0; g < 45; ++g) {
      const double u = (rng.uniform() + rng.uniform()) * 0.5;
      const double at = c + 0.02 + 0.18 * u;
      const double f = rng.range(350, 1700);
      const double decay = rng.range(0.002, 0.007);
      const double amp = rng.range(0.2, 1.0) * bump(at, c, c + 0.22);
      double ph = 0;
      const size_t first = static_cast<size_t>(at * kRate);
      for (size_t j = 0; j < static_cast<size_t>(0.03 * kRate) && first + j < s.samples.size(); ++j) {
        const double x = static_cast<double>(j) / kRate;
        ph += f * (1 + 2.5 * x / 0.03) / kRate;  // a wet ping slides up as the bubble closes
        s.samples[first + j] += std::sin(2 * kPi * ph) * attackDecay(x, 0.0005, decay) * amp * 0.5;
      }
    }
    // The jaw closes: a soft low knock.
    double ph = 0;
    const size_t first = static_cast<size_t>((c + 0.19) * kRate);
    for (size_t j = 0; j < static_cast<size_t>(0.06 * kRate) && first + j < s.samples.size(); ++j) {
      const double x = static_cast<double>(j) / kRate;
      ph += (140 - 500 * x) / kRate;
      s.samples[first + j] += std::sin(2 * kPi * ph) * attackDecay(x, 0.002, 0.015) * 0.7;
    }
  }
  level(s, 0.005, 0.05);
  return s;
}

Sound cheerFoot() {
  Sound s = blank(1.6);
  Rng rng(4);
  Voice voice;
  Formants formants;
  Biquad thud, breath;
  thud.set(Kind::LowPass, 300, 0.9, kRate);
  breath.set(Kind::HighPass, 1500, 0.7, kRate);
  double stompPhase1 = 0, stompPhase2 = 0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    // Two stamps of a heavy foot on packed snow.
    stompPhase1 += (55 + 60 * std::exp(-t / 0.03)) / kRate;
    stompPhase2 += (50 + 60 * std::exp(-(t - 0.28) / 0.03)) / kRate;
    const double stamp = std::sin(2 * kPi * stompPhase1) * attackDecay(t, 0.003, 0.06) +
                         std::sin(2 * kPi * stompPhase2) * attackDecay(t - 0.28, 0.003, 0.07) * 1.1;
    const double crunch =
        thud.process(rng.noise()) * (attackDecay(t, 0.001, 0.03) + attackDecay(t - 0.28, 0.001, 0.03)) * 0.8;
    // "Hey-yeah!": a rising, vibrato-laden vowel glide from e through a to i.
    double cheer = 0;
    const double v0 = 0.5, v1 = 1.5;
    if (t >= v0 && t < v1) {
      const double x = (t - v0) / (v1 - v0);
      if (static_cast<int>(i) % 64 == 0) {
        const auto f = x < 0.3 ? mixVowel(kE, kA, x / 0.3) : mixVowel(kA, kI, clamp01((x - 0.55) / 0.45));
        formants.tune(f, {90, 110, 160});
      }
      const double f0 =
          190 + 90 * std::sin(kPi * std::fmin(x * 1.4, 1.0) * 0.5) - 40 * x * x + 6 * std::sin(2 * kPi * 5.5 * t);
      const double env = clamp01(x / 0.06) * clamp01((1 - x) / 0.3);
      cheer = formants.process(voice.next(f0) + 0.08 * breath.process(rng.noise())) * env * 1.8;
    } else {
      formants.process(0);
    }
    s.samples[i] = stamp + crunch + cheer;
  }
  addReverb(s, 0.12, 0.6);
  level(s, 0.002, 0.08);
  return s;
}

Sound sneeze() {
  Sound s = blank(1.8);
  Rng rng(5);
  Voice voice;
  Formants formants;
  Biquad hiss, breathy;
  hiss.set(Kind::BandPass, 4200, 1.0, kRate);
  breathy.set(Kind::BandPass, 1200, 0.8, kRate);
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    double v = 0;
    // Two breathy intakes "ah... ah...", each higher than the last.
    for (int k = 0; k < 2; ++k) {
      const double a0 = 0.05 + 0.42 * k, a1 = a0 + 0.32;
      if (t >= a0 && t < a1) {
        const double x = (t - a0) / (a1 - a0);
        const double env = bump(t, a0, a1);
        if (static_cast<int>(i) % 64 == 0) formants.tune(kA.f, {120, 140, 200});
        v += formants.process(voice.next(200 + 40 * k + 60 * x) * 0.5 + rng.noise() * 0.8) * env * (0.35 + 0.15 * k);
      }
    }
    // "CHOO": a hard fricative burst, then a falling "oo".
    const double c0 = 0.95;
    if (t >= c0) {
      const double x = t - c0;
      const double fric = hiss.process(rng.noise()) * attackDecay(x, 0.004, 0.07) * 2.2;
      const double spray = breathy.process(rng.noise()) * attackDecay(x, 0.006, 0.18) * 0.9;
      if (static_cast<int>(i) % 64 == 0) formants.tune(mixVowel(kO, kU, clamp01(x / 0.2)), {100, 120, 200});
      const double oo = formants.process(voice.next(280 - 120 * clamp01(x / 0.5)) + rng.noise() * 0.3) *
                        clamp01((x - 0.03) / 0.03) * std::exp(-x / 0.22) * 1.6;
      v += fric + spray + oo;
    } else if (t < 0.05 || (t > 0.37 && t < 0.47) || t > 0.79) {
      formants.process(0);
    }
    s.samples[i] = v;
  }
  addReverb(s, 0.1, 0.5);
  level(s, 0.01, 0.1);
  return s;
}

// A folk pipe's call: a reedy flute tone with breath, vibrato and a little run of notes.
Sound blowDudka() {
  Sound s = blank(2.0);
  Rng rng(6);
  Biquad breathBp;
  breathBp.set(Kind::BandPass, 2500, 1.5, kRate);
  struct Note {
    double start, midi;
  };
  // A rising scoop into the call, a turn, and a long note that falls away at the end.
  constexpr std::array<Note, 7> kNotes = {
      {{0.0, 74}, {0.12, 79}, {0.34, 81}, {0.52, 83}, {0.6, 81}, {0.7, 79}, {0.85, 81}}};
  double phase = 0;
  OnePole glide;
  glide.set(30, kRate);
  double pitch = kNotes[0].midi - 2;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    double target = kNotes[0].midi;
    for (const Note& n : kNotes)
      if (t >= n.start) target = n.midi;
    if (t > 1.65) target -= (t - 1.65) * 4;  // the breath runs out
    pitch = glide.process(target);
    const double vib = t > 0.95 ? 0.25 * std::sin(2 * kPi * 6 * t) * clamp01((t - 0.95) / 0.2) : 0;
    const double f = 440.0 * std::pow(2.0, (pitch + vib - 69) / 12.0);
    phase += f / kRate;
    if (phase >= 1) phase -= 1;
    const double p = 2 * kPi * phase;
    const double tone =
        std::sin(p) + 0.45 * std::sin(2 * p) + 0.3 * std::sin(3 * p) + 0.12 * std::sin(4 * p) + 0.06 * std::sin(5 * p);
    const double env = clamp01(t / 0.04) * clamp01((1.95 - t) / 0.25) * (1 + 0.15 * std::sin(2 * kPi * 2.5 * t));
    // Each new note starts with a puff of breath, as a player's tongue cuts the air.
    double puff = 0;
    for (const Note& n : kNotes) puff += attackDecay(t - n.start, 0.003, 0.03);
    const double breath = breathBp.process(rng.noise()) * (0.12 + 0.6 * puff);
    s.samples[i] = (tone * 0.5 + breath) * env;
  }
  addReverb(s, 0.25, 1.2);
  level(s, 0.01, 0.1);
  return s;
}

Sound corkOut() {
  Sound s = blank(1.4);
  Rng rng(7);
  Biquad squeak, fizz, popNoise;
  squeak.set(Kind::BandPass, 2300, 8.0, kRate);
  fizz.set(Kind::HighPass, 3500, 0.7, kRate);
  double phase = 0;
  constexpr double kPop = 0.12;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    // The cork squeaks as it is eased out of the neck.
    const double sq = squeak.process(rng.noise()) * bump(t, 0.0, kPop) * 0.5 * (1 + std::sin(2 * kPi * 45 * t));
    double pop = 0;
    if (t >= kPop) {
      const double x = t - kPop;
      phase += (620 - 180 * clamp01(x / 0.03)) / kRate;  // the neck's Helmholtz resonance
      popNoise.set(Kind::LowPass, 1500 + 9000 * std::exp(-x / 0.004), 0.7, kRate);
      pop = std::sin(2 * kPi * phase) * attackDecay(x, 0.0005, 0.018) * 1.4 +
            popNoise.process(rng.noise()) * attackDecay(x, 0.0003, 0.01) * 1.2;
    }
    // Then the wine fizzes, with the odd bursting bubble.
    const double fz = t > kPop + 0.01 ? std::exp(-(t - kPop) / 0.45) * clamp01((t - kPop) / 0.05) : 0;
    const double crack = rng.uniform() < 0.004 ? rng.noise() * 4 : 0;
    s.samples[i] = sq + pop + fizz.process(rng.noise() * 0.5 + crack) * fz * 0.35;
  }
  addReverb(s, 0.1, 0.4);
  level(s, 0.005, 0.08);
  return s;
}

Sound feather() {
  Sound s = blank(0.9);
  Rng rng(8);
  Biquad bp1, bp2;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    // Two overlapping swishes sweeping up and down.
    const double x1 = clamp01(t / 0.5), x2 = clamp01((t - 0.25) / 0.6);
    bp1.set(Kind::BandPass, 700 + 2800 * std::sin(kPi * x1), 1.6, kRate);
    bp2.set(Kind::BandPass, 1200 + 3500 * std::sin(kPi * x2), 2.0, kRate);
    const double n = rng.noise();
    s.samples[i] = bp1.process(n) * bump(t, 0.0, 0.5) + bp2.process(n) * bump(t, 0.25, 0.85) * 0.7;
  }
  level(s, 0.01, 0.05);
  return s;
}

// An explosion: crack, a low boom whose colour darkens as it dies, rumble, falling debris.
void explosion(Sound& s, Rng& rng, double start, double size, double brightness) {
  Biquad lp, rumble;
  rumble.set(Kind::LowPass, 120, 0.8, kRate);
  double phase = 0;
  for (size_t i = static_cast<size_t>(start * kRate); i < s.samples.size(); ++i) {
    const double x = timeOf(i) - start;
    lp.set(Kind::LowPass, 150 + brightness * 6000 * std::exp(-x / (0.05 * size)), 0.7, kRate);
    const double n = rng.noise();
    const double boom = lp.process(n) * attackDecay(x, 0.001, 0.25 * size) * 1.5;
    phase += (38 + 50 * std::exp(-x / 0.08)) / kRate;
    const double sub = std::sin(2 * kPi * phase) * attackDecay(x, 0.004, 0.3 * size) * 0.9;
    const double rum = rumble.process(n) * attackDecay(x, 0.05, 0.8 * size) * 2.5;
    const double crack = n * attackDecay(x, 0.0002, 0.004) * brightness;
    s.samples[i] += boom + sub + rum + crack;
  }
}

// Crackle: many tiny bright pops scattered over [t0, t1], thinning out.
void crackle(Sound& s, Rng& rng, double t0, double t1, int count, double level) {
  for (int k = 0; k < count; ++k) {
    const double u = rng.uniform();
    const double at = t0 + (t1 - t0) * u * u;
    const double amp = level * rng.range(0.3, 1.0) * (1.0 - 0.6 * u);
    const double freq = rng.range(2500, 7000);
    Biquad bp;
    bp.set(Kind::BandPass, freq, 3.0, kRate);
    const size_t first = static_cast<size_t>(at * kRate);
    const size_t len = static_cast<size_t>(0.012 * kRate);
    for (size_t j = 0; j < len && first + j < s.samples.size(); ++j) {
      const double x = static_cast<double>(j) / kRate;
      s.samples[first + j] += bp.process(rng.noise()) * attackDecay(x, 0.0002, 0.002) * amp * 4;
    }
  }
}

Sound burstRocket() {
  Sound s = blank(3.2);
  Rng rng(9);
  // The fuse's last fizz leads into the burst.
  Biquad fuse;
  fuse.set(Kind::BandPass, 5000, 1.5, kRate);
  for (size_t i = 0; i < static_cast<size_t>(0.2 * kRate); ++i)
    s.samples[i] = fuse.process(rng.noise()) * 0.25 * clamp01(timeOf(i) / 0.05);
  explosion(s, rng, 0.2, 2.2, 1.0);
  crackle(s, rng, 0.35, 2.4, 90, 0.35);
  addReverb(s, 0.35, 1.8);
  level(s, 0.01, 0.2);
  return s;
}

Sound salute(int variant) {
  Sound s = blank(variant == 2 ? 3.0 : 2.6);
  Rng rng(100 + static_cast<uint64_t>(variant));
  switch (variant) {
    case 0:  // a sharp bang with a long glittering crackle
      explosion(s, rng, 0.01, 0.8, 1.0);
      crackle(s, rng, 0.15, 2.2, 160, 0.45);
      break;
    case 1:  // a deep boom, with an echo off the sea
      explosion(s, rng, 0.01, 1.6, 0.5);
      explosion(s, rng, 0.42, 0.9, 0.2);
      crackle(s, rng, 0.3, 1.6, 40, 0.25);
      break;
    case 2: {  // a whistling climb, then the bang
      double phase = 0;
      for (size_t i = 0; i < static_cast<size_t>(0.8 * kRate); ++i) {
        const double t = timeOf(i);
        phase += (1800 + 1600 * t / 0.8) / kRate;
        s.samples[i] += std::sin(2 * kPi * phase) * 0.25 * clamp01(t / 0.1) * (1 - 0.3 * t) + rng.noise() * 0.02;
      }
      explosion(s, rng, 0.8, 1.0, 0.8);
      crackle(s, rng, 0.95, 2.6, 70, 0.35);
      break;
    }
    default:  // a double bang and a shower of sparkles
      explosion(s, rng, 0.01, 0.7, 0.9);
      explosion(s, rng, 0.18, 0.9, 0.8);
      crackle(s, rng, 0.25, 2.3, 240, 0.3);
      break;
  }
  addReverb(s, 0.3, 1.5);
  level(s, 0.002, 0.2);
  return s;
}

Sound splash() {
  Sound s = blank(1.5);
  Rng rng(14);
  Biquad spray, body;
  body.set(Kind::LowPass, 900, 0.8, kRate);
  // The plunge: a bubble ringing up in pitch as it closes.
  double phase = 0;
  for (size_t i = 0; i < s.samples.size(); ++i) {
    const double t = timeOf(i);
    phase += (350 + 900 * clamp01(t / 0.06)) / kRate;
    const double plunk = std::sin(2 * kPi * phase) * attackDecay(t, 0.001, 0.035) * 0.9;
    spray.set(Kind::BandPass, 900 + 2500 * std::exp(-t / 0.15), 0.7, kRate);
    const double n = rng.noise();
    const double water = spray.process(n) * attackDecay(t - 0.01, 0.01, 0.22) * 1.8 +
                         body.process(n) * attackDecay(t, 0.005, 0.12) * 0.8;
    s.samples[i] = plunk + water;
  }
  // Droplets falling back and bubbles rising: little upward chirps.
  for (int k = 0; k < 14; ++k) {
    const double at = rng.range(0.12, 1.1);
    const double f0 = rng.range(500, 1400);
    const double amp = rng.range(0.1, 0.35) * (1.2 - at);
    double ph = 0;
    const size_t first = static_cast<size_t>(at * kRate);
    for (size_t j = 0; j < static_cast<size_t>(0.05 * kRate) && first + j < s.samples.size(); ++j) {
      const double x = static_cast<double>(j) / kRate;
      ph += f0 * (1 + 6 * x) / kRate;
      s.samples[first + j] += std::sin(2 * kPi * ph) * attackDecay(x, 0.001, 0.012) * amp;
    }
  }
  addReverb(s, 0.12, 0.6);
  level(s, 0.002, 0.1);
  return s;
}

}  // namespace

std::vector<NamedSound> makeSoundEffects() {
  std::vector<NamedSound> out;
  out.push_back({"click.wav", click()});
  out.push_back({"gum_burst.wav", gumBurst()});
  out.push_back({"gum_eat.wav", gumEat()});
  out.push_back({"cheer_foot.wav", cheerFoot()});
  out.push_back({"sneeze.wav", sneeze()});
  out.push_back({"blow_dudka.wav", blowDudka()});
  out.push_back({"cork_out.wav", corkOut()});
  out.push_back({"feather.wav", feather()});
  out.push_back({"burst_rocket.wav", burstRocket()});
  for (int k = 0; k < 4; ++k) out.push_back({"salute_" + std::to_string(k + 1) + ".wav", salute(k)});
  out.push_back({"splash.wav", splash()});
  return out;
}

}  // namespace floeplay::mediagen
