// The eleven persisted settings, the one global record of them, and loading and saving "options.dat".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace floeplay {

// File order is the order of the fields here (reading and writing).
struct Options {
  int32_t brightness = 255;  // slope of the gamma ramp, 0..255 (low 8 bits used)
  int32_t reserved2 = 1;
  int32_t reserved3 = 1;
  int32_t soundVolume = 100;  // 0..100 (low 8 bits used)
  int32_t soundOn = 1;        // non-zero: effects play
  int32_t musicVolume = 100;  // 0..100 (low 8 bits used)
  int32_t musicOn = 1;        // non-zero: music plays
  int32_t screenWidth = 800;  // pixels of the full-screen mode
  int32_t screenHeight = 600;
  int32_t reserved10 = 1;
  int32_t reserved11 = 3;

  bool operator==(const Options&) const = default;
};

constexpr int kOptionsFieldCount = 11;

struct OptionsField {
  std::string_view name;
  int32_t Options::*member;
};

// The fields in file order, with the names the tools show.
constexpr std::array<OptionsField, kOptionsFieldCount> kOptionsFields{{
    {"brightness", &Options::brightness},
    {"reserved2", &Options::reserved2},
    {"reserved3", &Options::reserved3},
    {"soundVolume", &Options::soundVolume},
    {"soundOn", &Options::soundOn},
    {"musicVolume", &Options::musicVolume},
    {"musicOn", &Options::musicOn},
    {"screenWidth", &Options::screenWidth},
    {"screenHeight", &Options::screenHeight},
    {"reserved10", &Options::reserved10},
    {"reserved11", &Options::reserved11},
}};

// The name the program reads and writes in the current directory (the installation folder).
constexpr const char* kOptionsFileName = "options.dat";

// The process's one record.
Options& options();

// Sets the defaults, then overwrites them from the file when it holds a valid text. Silent on every failure.
void loadOptions(const char* fileName);

// Values for this run only (a screensaver host's switches such as "no sound"): every load puts them over what the
// file holds, so the reload at device creation keeps them. Set by the launcher before the run; never saved by it.
void setRunOverride(int32_t Options::*field, int32_t value);
void clearRunOverrides();

// Writes all eleven fields. The previous file is replaced only once the new one is complete on disk; on any
// failure the old file stays as it was and nothing is reported (the values stay in memory).
void saveOptions(const char* fileName);

}  // namespace floeplay
