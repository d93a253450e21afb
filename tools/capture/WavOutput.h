// The run's audio as floeplay-capture writes it: interleaved stereo float frames collected as they are mixed,
// written at the end as a 16-bit PCM WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace floeplay::capture {

class WavOutput {
 public:
  explicit WavOutput(int sampleRate) : rate_(sampleRate) {}
  // Appends frames of interleaved stereo in -1..1 (clipped beyond).
  void append(const float* samples, int frames);
  // False (with the reason) when the file cannot be written.
  bool write(const std::string& path, std::string* error) const;
  size_t frames() const { return samples_.size() / 2; }

 private:
  int rate_;
  std::vector<int16_t> samples_;
};

}  // namespace floeplay::capture
