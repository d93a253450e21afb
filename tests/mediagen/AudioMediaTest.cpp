// The audio half of the media generator: the MIDI writer's encoding, and the files it writes, read back by
// small independent readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/AudioMedia.h"
#include "audio/MidiWriter.h"

namespace floeplay::mediagen {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const Bytes& b, size_t i) {
  return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | uint32_t(b[i + 3]) << 24;
}
uint16_t le16(const Bytes& b, size_t i) {
  return static_cast<uint16_t>(b[i] | b[i + 1] << 8);
}
uint32_t be32(const Bytes& b, size_t i) {
  return uint32_t(b[i]) << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3];
}
uint16_t be16(const Bytes& b, size_t i) {
  return static_cast<uint16_t>(b[i] << 8 | b[i + 1]);
}

TEST(MidiWriter, VariableLengthQuantities) {
  const std::vector<std::pair<uint32_t, Bytes>> cases = {
      {0, {0x00}},
      {0x40, {0x40}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x2000, {0xC0, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& [value, expected] : cases) {
    Bytes out;
    appendVlq(out, value);
    EXPECT_EQ(out, expected) << "value " << value;
  }
}

TEST(MidiWriter, SortsEventsAndUsesRunningStatus) {
  MidiTrack t;
  t.note(480, 480, 0, 62, 100);  // added first, sounds second
  t.note(0, 480, 0, 60, 100);
  t.program(960, 0, 46);
  t.note(960, 240, 0, 64, 90);
  const Bytes expected = {
      0x00, 0x90, 60,   100,  // note on
      0x83, 0x60, 60,   0,    // its note-off comes before the next note-on at the same tick, status implied
      0x00, 62,   100,        //
      0x83, 0x60, 62,   0,    //
      0x00, 0xC0, 46,         // the program change at 960 sorts before the note-on there, new status
      0x00, 0x90, 64,   90,   // so the note-on states its status again
      0x81, 0x70, 64,   0,    //
      0x00, 0xFF, 0x2F, 0x00,
  };
  EXPECT_EQ(t.encode(), expected);
}

struct Wav {
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

// Walks the RIFF chunks: "fmt " and "data" wherever they stand.
bool parseWav(const Bytes& b, Wav& w) {
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE" || le32(b, 4) + 8 != b.size())
    return false;
  bool haveFmt = false, haveData = false;
  for (size_t i = 12; i + 8 <= b.size();) {
    const std::string id(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + 4);
    const uint32_t size = le32(b, i + 4);
    if (i + 8 + size > b.size()) return false;
    if (id == "fmt " && size >= 16) {
      w.format = le16(b, i + 8), w.channels = le16(b, i + 10), w.rate = le32(b, i + 12), w.bits = le16(b, i + 22);
      haveFmt = true;
    } else if (id == "data") {
      for (size_t k = 0; k + 1 < size; k += 2) w.samples.push_back(static_cast<int16_t>(le16(b, i + 8 + k)));
      haveData = size > 0;
    }
    i += 8 + size + (size & 1);
  }
  return haveFmt && haveData;
}

struct Midi {
  int format = -1, division = 0, tracks = 0;
  uint32_t lastTick = 0;
  double seconds = 0;
  std::map<int, int> programs;  // channel -> last program
  int notes = 0;
};

uint32_t readVlq(const Bytes& b, size_t& i, size_t end) {
  uint32_t v = 0;
  for (int n = 0; n < 4 && i < end; ++n) {
    const uint8_t c = b[i++];
    v = (v << 7) | (c & 0x7F);
    if (!(c & 0x80)) return v;
  }
  ADD_FAILURE() << "bad variable-length quantity";
  return v;
}

// A reader of our own for the files we write: chunks, running status, meta events, the tempo map.
bool parseMidi(const Bytes& b, Midi& m) {
  if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd" || be32(b, 4) != 6) return false;
  m.format = be16(b, 8), m.tracks = be16(b, 10), m.division = be16(b, 12);
  std::vector<std::pair<uint32_t, uint32_t>> tempos;  // tick, microseconds a quarter
  size_t i = 14;
  for (int t = 0; t < m.tracks; ++t) {
    if (i + 8 > b.size() ||
        std::string(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + 4) != "MTrk")
      return false;
    const size_t end = i + 8 + be32(b, i + 4);
    if (end > b.size()) return false;
    i += 8;
    uint32_t tick = 0;
    uint8_t running = 0;
    bool ended = false;
    while (i < end) {
      tick += readVlq(b, i, end);
      uint8_t status = b[i];
      if (status == 0xFF) {
        const uint8_t type = b[i + 1];
        i += 2;
        const uint32_t len = readVlq(b, i, end);
        if (type == 0x51 && len == 3) tempos.push_back({tick, uint32_t(b[i]) << 16 | b[i + 1] << 8 | b[i + 2]});
        if (type == 0x2F) ended = true;
        i += len;
        running = 0;
        continue;
      }
      if (status & 0x80) {
        running = status;
        ++i;
      } else if (running == 0) {
        return false;  // data byte without a status
      }
      const uint8_t kind = running & 0xF0;
      const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
      if (kind == 0xC0) m.programs[running & 0x0F] = b[i];
      if (kind == 0x90 && b[i + 1] > 0) ++m.notes;
      i += static_cast<size_t>(dataBytes);
      m.lastTick = std::max(m.lastTick, tick);
    }
    if (!ended || i != end) return false;
  }
  std::sort(tempos.begin(), tempos.end());
  uint32_t from = 0, us = 500000;
  for (const auto& [tick, perQuarter] : tempos) {
    m.seconds += double(tick - from) / m.division * us / 1e6;
    from = tick, us = perQuarter;
  }
  m.seconds += double(m.lastTick - from) / m.division * us / 1e6;
  return true;
}

class GeneratedAudio : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                     ("floeplay_mediagen_audio_" + std::to_string(getpid())));
    std::filesystem::remove_all(*dir_);
    ASSERT_TRUE(generateAudio(*dir_));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*dir_);
    delete dir_;
  }
  static std::filesystem::path* dir_;
};
std::filesystem::path* GeneratedAudio::dir_ = nullptr;

// Every effect is balanced against the music: no louder than -20.5 dBFS RMS over its loudest 0.4 s (with a little
// room for the 16-bit rounding), and either that loud or peaking at -1 dBFS; never clipping.
TEST_F(GeneratedAudio, EveryEffectIsMonoPcmLevelledAgainstTheMusicWithQuietEnds) {
  const char* names[] = {"click.wav",      "gum_burst.wav", "gum_eat.wav",  "cheer_foot.wav",   "sneeze.wav",
                         "blow_dudka.wav", "cork_out.wav",  "feather.wav",  "burst_rocket.wav", "salute_1.wav",
                         "salute_2.wav",   "salute_3.wav",  "salute_4.wav", "splash.wav"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Wav w;
    ASSERT_TRUE(parseWav(readAll(*dir_ / "sound" / name), w));
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_TRUE(w.rate == 44100 || w.rate == 22050);
    ASSERT_GT(w.samples.size(), 1000u);
    int peak = 0;
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
    const double peakDb = 20 * std::log10(peak / 32768.0);
    EXPECT_LT(peakDb, -0.5);
    const size_t window = std::min(w.samples.size(), size_t(0.4 * w.rate));
    double sum = 0, best = 0;
    for (size_t i = 0; i < w.samples.size(); ++i) {
      sum += double(w.samples[i]) * w.samples[i];
      if (i >= window) sum -= double(w.samples[i - window]) * w.samples[i - window];
      if (i + 1 >= window) best = std::max(best, sum);
    }
    const double loudDb = 20 * std::log10(std::sqrt(best / double(window)) / 32768.0);
    EXPECT_LT(loudDb, -20.4);
    EXPECT_TRUE(loudDb > -20.6 || peakDb > -1.5) << "loudness " << loudDb << " dBFS, peak " << peakDb << " dBFS";
    EXPECT_LT(std::abs(int(w.samples.front())), 64);
    EXPECT_LT(std::abs(int(w.samples.back())), 64);
  }
}

TEST_F(GeneratedAudio, PlaylistTracksAreWholeFilesOfTheRightLengthWithTheirCueInside) {
  std::ifstream list(*dir_ / "midi" / "musiclist.txt");
  std::vector<std::pair<std::string, double>> pairs;
  std::string name;
  double cue = 0;
  while (list >> name >> cue) pairs.push_back({name, cue});
  ASSERT_GE(pairs.size(), 13u);
  for (size_t k = 0; k < pairs.size(); ++k) {
    SCOPED_TRACE(pairs[k].first);
    Midi m;
    ASSERT_TRUE(parseMidi(readAll(*dir_ / "midi" / pairs[k].first), m));
    EXPECT_EQ(m.format, 1);
    EXPECT_TRUE(m.division == 480 || m.division == 960);
    if (k == 8) {
      // The harp track: the bear's "play_harp" lasts it / 0.8 and the music waits for 0.15 of that animation, so a
      // short track keeps the wait before the music under 4 s.
      EXPECT_GT(m.notes, 60);
      EXPECT_GE(m.seconds, 14.0);
      EXPECT_LE(m.seconds, 17.8);
    } else {
      EXPECT_GT(m.notes, 200);
      EXPECT_GE(m.seconds, 60.0);
      EXPECT_LE(m.seconds, 150.0);
    }
    const double lengthUnits = double(uint64_t(m.lastTick) * 768 / uint64_t(m.division) / 1100);
    EXPECT_GE(pairs[k].second, 0.0);
    EXPECT_LT(pairs[k].second, lengthUnits - 20);  // the action has time to play before the track ends
    if (k == 8) {
      ASSERT_TRUE(m.programs.count(0));
      EXPECT_EQ(m.programs[0], 46) << "the harp track's melody is on the orchestral harp";
    }
  }
}

TEST_F(GeneratedAudio, TwoRunsWriteTheSameBytes) {
  const std::filesystem::path again = dir_->string() + "_again";
  std::filesystem::remove_all(again);
  ASSERT_TRUE(generateAudio(again));
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(*dir_)) {
    if (!e.is_regular_file()) continue;
    ++files;
    EXPECT_EQ(readAll(e.path()), readAll(again / std::filesystem::relative(e.path(), *dir_))) << e.path();
  }
  EXPECT_EQ(files, 14u + 13u + 1u);
  std::filesystem::remove_all(again);
}

TEST(CueUnits, RoundUpSoTheActionNeverStartsEarly) {
  // One unit of position is 1100 ticks at 768 a quarter.
  EXPECT_EQ(cueUnits(0, 480), 0u);
  EXPECT_EQ(cueUnits(687, 480), 1u);    // 687 ticks are 1099.2 units of 768-a-quarter time: just under one
  EXPECT_EQ(cueUnits(3438, 480), 6u);   // just past five
  EXPECT_EQ(cueUnits(6875, 480), 10u);  // exactly 10 units: 6875 × 768 / 480 = 11000
}

}  // namespace
}  // namespace floeplay::mediagen
