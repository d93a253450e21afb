/*
 * Shapes a sound in place, turns it into the bytes of a WAV file in memory, and writes bytes to
 * disk. The three steps are separate calls that share no state: normalise belongs before
 * encodeWav, which merely clips what is too loud.
 */
#include "audio/WavWriter.h"

#include <cmath>
#include <cstdio>

namespace floeplay::mediagen {

namespace {

// Low byte first, as RIFF requires: 0x1234 becomes 34 12.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

void normalise(Sound& sound, double peak, double fadeIn, double fadeOut) {
  auto& s = sound.samples;
  if (s.empty()) return;
  const size_t n = s.size();
  // Capped at half the sound so the two fades never overlap: 100 samples allow at most 50 each.
  const size_t in = std::min(n / 2, static_cast<size_t>(fadeIn * sound.rate));
  const size_t out = std::min(n / 2, static_cast<size_t>(fadeOut * sound.rate));
  // Fade before measuring, so the fades cannot raise the peak afterwards.
  for (size_t i = 0; i < in; ++i) s[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / in);
  for (size_t i = 0; i < out; ++i) s[n - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / out);
  // Forces silent ends even when a fade is zero samples long.
  s[0] = 0;
  s[n - 1] = 0;
  double max = 0;
  for (double v : s) max = std::fmax(max, std::fabs(v));
  // A silent sound stays as it is; the gain would divide by zero.
  if (max <= 0) return;
  const double gain = peak / max;
  for (double& v : s) v *= gain;
}

std::vector<uint8_t> encodeWav(const Sound& sound) {
  const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // Counts what follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the data header.
  // Three samples give 36 + 6 = 42.
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, static_cast<uint32_t>(sound.rate));
  put32(out, static_cast<uint32_t>(sound.rate * 2));
  put16(out, 2);
  put16(out, 16);
  putTag(out, "data");
  put32(out, dataBytes);
  for (double v : sound.samples) {
    const double clamped = std::fmax(-1.0, std::fmin(1.0, v));
    const auto q = static_cast<int16_t>(std::lround(clamped * 32767.0));
    put16(out, static_cast<uint16_t>(q));
  }
  return out;
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first, so the file is closed even after a short write, and a failed final flush
  // counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace floeplay::mediagen
