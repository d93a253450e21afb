// Small WAV and MIDI files made by the tests themselves.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace floeplay::testing {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void putId(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}

// A chunk: id, size as given (or the body's size), body, and a pad byte after an odd body.
inline void putChunk(Bytes& b, const char* id, const Bytes& body, int64_t sizeOverride = -1) {
  putId(b, id);
  put32(b, sizeOverride >= 0 ? uint32_t(sizeOverride) : uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}

inline Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes f;
  const uint16_t align = uint16_t(channels * bits / 8);
  put16(f, tag);
  put16(f, channels);
  put32(f, rate);
  put32(f, rate * align);
  put16(f, align);
  put16(f, bits);
  return f;
}

// A RIFF WAVE form around the given chunks (already encoded).
inline Bytes riffWave(const Bytes& chunks, int64_t sizeOverride = -1) {
  Bytes b;
  putId(b, "RIFF");
  put32(b, sizeOverride >= 0 ? uint32_t(sizeOverride) : uint32_t(chunks.size() + 4));
  putId(b, "WAVE");
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

// A 16-bit PCM sine tone: frames at rate, amplitude 0..1.
inline Bytes sine16(int frames, int channels, int rate, double hz, double amplitude) {
  Bytes d;
  for (int i = 0; i < frames; ++i) {
    const auto s = int16_t(std::lround(std::sin(2.0 * M_PI * hz * i / rate) * amplitude * 32767.0));
    for (int c = 0; c < channels; ++c) put16(d, uint16_t(s));
  }
  return d;
}

inline Bytes toneWav(int frames, int channels = 1, int rate = 22050, double amplitude = 0.5) {
  Bytes chunks;
  putChunk(chunks, "fmt ", fmtBody(1, uint16_t(channels), uint32_t(rate), 16));
  putChunk(chunks, "data", sine16(frames, channels, rate, 440.0, amplitude));
  return riffWave(chunks);
}

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// --- MIDI -------------------------------------------------------------------------------------------------------

inline void putBe16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void putBe32(Bytes& b, uint32_t v) {
  putBe16(b, v >> 16);
  putBe16(b, v & 0xFFFF);
}
inline void putVlq(Bytes& b, uint32_t v) {
  uint8_t tmp[5];
  int n = 0;
  tmp[n++] = v & 0x7F;
  while (v >>= 7) tmp[n++] = uint8_t(0x80 | (v & 0x7F));
  while (n--) b.push_back(tmp[n]);
}

inline Bytes smf(int format, int division, const std::vector<Bytes>& tracks) {
  Bytes b;
  putId(b, "MThd");
  putBe32(b, 6);
  putBe16(b, uint32_t(format));
  putBe16(b, uint32_t(tracks.size()));
  putBe16(b, uint32_t(division));
  for (const Bytes& t : tracks) {
    putId(b, "MTrk");
    putBe32(b, uint32_t(t.size()));
    b.insert(b.end(), t.begin(), t.end());
  }
  return b;
}

// A track of `notes` piano quarter notes at 120 beats per minute (tempo event first), ending one tick after the
// last note-off.
inline Bytes noteTrack(int division, int notes, int channel = 0) {
  Bytes t;
  putVlq(t, 0);
  t.insert(t.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500000 us per quarter
  putVlq(t, 0);
  t.insert(t.end(), {uint8_t(0xC0 | channel), 0x00});
  for (int i = 0; i < notes; ++i) {
    putVlq(t, 0);
    t.insert(t.end(), {uint8_t(0x90 | channel), uint8_t(60 + (i % 12)), 100});
    putVlq(t, uint32_t(division));
    t.insert(t.end(), {uint8_t(0x80 | channel), uint8_t(60 + (i % 12)), 0});
  }
  putVlq(t, 1);
  t.insert(t.end(), {0xFF, 0x2F, 0x00});
  return t;
}

}  // namespace floeplay::testing
