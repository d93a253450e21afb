// Reads and writes the enciphered options file as a whole. The plain text is the eleven fields, each a signed
// decimal number followed by a tab; it is enciphered with DES in CBC mode (zero IV) after padding to whole 8-byte
// blocks, and the CRC-32/BZIP2 of the plain text follows, little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/options/Options.h"

namespace floeplay {

constexpr size_t kDesBlockSize = 8;
constexpr size_t kOptionsKeySize = 8;
constexpr size_t kChecksumSize = 4;

enum class OptionsReadResult {
  Ok,       // a text was read; fields it holds were overwritten
  Missing,  // the file could not be opened or read
  Empty,    // too short to hold a block, or a valid empty text
  Damaged,  // length byte above 7 or checksum mismatch
};

class OptionsFile {
 public:
  // The program's key, set by the build (seven lowercase letters and a zero byte).
  OptionsFile();
  explicit OptionsFile(const std::array<uint8_t, kOptionsKeySize>& key);

  // The whole file image for these values.
  std::vector<uint8_t> encode(const Options& values) const;
  // Enciphers any plain text with the padding rule, followed by its checksum.
  std::vector<uint8_t> encodeText(std::string_view text) const;

  // Deciphers a file image. On Ok the fields the text holds overwrite those of `values`; otherwise `values` is
  // left alone. Any byte sequence is accepted.
  OptionsReadResult decode(std::span<const uint8_t> image, Options& values) const;
  // The deciphered, checked plain text of an image; empty on any failure (see `result`).
  std::string decodeText(std::span<const uint8_t> image, OptionsReadResult& result) const;

  // Only a regular file is read (a folder or a named pipe of that name counts as missing, and is never waited on).
  OptionsReadResult read(const std::string& path, Options& values) const;
  // Writes a temporary file beside `path` and renames it over `path`; false (and `path` untouched) on failure.
  // When `path` is a symbolic link, the file it leads to is the one replaced (beside it, in its own folder).
  bool write(const std::string& path, const Options& values) const;

 private:
  std::array<uint8_t, kOptionsKeySize> key_;
};

// "%d\t" for each field in file order.
std::string optionsText(const Options& values);

// Overwrites fields from a plain text, in file order: each field runs to the next tab or the end of the text and is
// converted like the C library's atoi (blanks, optional sign, digits; 0 when there are none). An empty field, or one
// past the end of the text, keeps its value. Text after the eleventh field is ignored.
void parseOptionsText(std::string_view text, Options& values);

}  // namespace floeplay
