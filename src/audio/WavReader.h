// Reads the RIFF WAVE files of the sound effects. Outside files are hostile: every chunk size is checked against
// the file, and the data is never read past the end of its chunk or of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace floeplay {

struct WavFormat {
  uint16_t formatTag = 0;  // 1 = PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraBytes = 0;  // the count after the 16 bytes (taken as 0 for PCM)
};

struct WavFile {
  WavFormat format;
  uint32_t dataBytes = 0;     // the data chunk's size (cut to what the file holds): the effect's buffer size
  std::vector<uint8_t> data;  // dataBytes bytes
};

// The largest data chunk we make a buffer for (bytes).
constexpr uint32_t kMaxWavDataBytes = 64u << 20;

// Reads a whole WAV held in memory. False with a one-line reason in error for a file the effect cannot be made of.
bool readWav(const uint8_t* bytes, size_t size, WavFile& out, std::string* error = nullptr);
bool readWavFile(const std::string& path, WavFile& out, std::string* error = nullptr);

}  // namespace floeplay
