/*
 * Turns float samples into 16-bit ones as they arrive and holds them in memory until write puts a
 * WAV header and all of them into one file. The header states the data size up front, so it is
 * built once the samples are in.
 */
#include "WavOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace floeplay::capture {

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

void WavOutput::append(const float* samples, int frames) {
  for (int i = 0; i < frames * kChannels; ++i) {
    const float s = std::clamp(samples[i], -1.0f, 1.0f);
    // Scaling by 32767 keeps both ends in range: 1 gives 32767, -1 gives -32767, and 0.5 rounds to
    // 16384.
    samples_.push_back(static_cast<int16_t>(std::lround(s * 32767.0f)));
  }
}

bool WavOutput::write(const std::string& path, std::string* error) const {
  const uint32_t dataBytes = static_cast<uint32_t>(samples_.size() * kBytesPerSample);
  std::vector<uint8_t> header;
  header.insert(header.end(), {'R', 'I', 'F', 'F'});
  // Counts what follows this field: 36 more header bytes plus the samples. One second at 48000 Hz
  // has 192000 data bytes, so 192036.
  put32(header, 36 + dataBytes);
  header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(header, 16);
  put16(header, 1);  // PCM
  put16(header, kChannels);
  put32(header, static_cast<uint32_t>(rate_));
  put32(header, static_cast<uint32_t>(rate_ * kChannels * kBytesPerSample));
  put16(header, kChannels * kBytesPerSample);
  put16(header, 8 * kBytesPerSample);
  header.insert(header.end(), {'d', 'a', 't', 'a'});
  put32(header, dataBytes);

  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr;
  if (ok) ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
  // Samples are written little-endian, as the machines we build on store them.
  if (ok && !samples_.empty())
    ok = std::fwrite(samples_.data(), kBytesPerSample, samples_.size(), f) == samples_.size();
  // Closing flushes buffered bytes, so a full disk may show only here.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok && error) *error = "cannot write the audio file " + path;
  return ok;
}

}  // namespace floeplay::capture
