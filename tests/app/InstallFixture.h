// A small installation folder the whole program can run in: every X file the scene names (a cube), the three
// skeletal models (one bone, the sequences the birds play), the lighting file, the fourteen effects (short tones),
// a few textures, the glyph widths and an options file. Made in a temporary folder, entered for the test.
#pragma once

#include <stdexcept>
#include <string>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ScreensaverApp.h"
#include "app/options/Options.h"
#include "render/MediaFixture.h"
#include "scene/SceneFixtures.h"

namespace floeplay::testing {

inline const char* const kFixtureXFiles[] = {
    "iceberg.x", "tree_snow.x", "tree_1.x",   "tree_2.x",   "tree_3.x",    "tree_gre.x",
    "toys.x",    "lights_r.x",  "lights_y.x", "gum_ball.x", "champagne.x", "rocket.x",
    "ice_1.x",   "ice_2.x",     "cessna.x",   "ces_prop.x", "resque.x",    "res_prop.x",
};

// A 16-bit mono tone of the given length.
inline void writeToneWav(const std::string& path, int frames, float hz) {
  constexpr int kRate = 22050;
  std::vector<uint8_t> b;
  auto put32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&b](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  const uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put32(36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(1);
  put16(1);
  put32(kRate);
  put32(kRate * 2);
  put16(2);
  put16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(dataBytes);
  for (int i = 0; i < frames; ++i)
    put16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(6.2831853 * hz * i / kRate))));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class InstallFixture : public MediaFixture {
 public:
  explicit InstallFixture(const Options& settings = Options{}) {
    namespace fs = std::filesystem;
    fs::create_directories("xfiles");
    for (const char* name : kFixtureXFiles)
      fs::copy_file(std::string(FLOEPLAY_FIXTURES) + "/readers/cube.x", std::string("xfiles/") + name,
                    fs::copy_options::overwrite_existing);
    installModel(sequenceModel({{"idle", 10}}), "bear.mdl");
    installModel(sequenceModel({{"idle", 10}, {"fly2", 20}}), "albatros.mdl");
    installModel(sequenceModel({{"idle1", 10}, {"fly1", 10}, {"from_idle1", 10}, {"to_idle1", 10}}), "gull1.mdl");
    writeText("lights1.txt",
              "ambient 0xFF404040 type 3 diffuse 1 1 1 1 specular 0 0 0 0 ambient 0 0 0 0 position 0 0 0 "
              "direction 0 -1 1 range 1000 falloff 0 att0 1 att1 0 att2 0 theta 0 phi 0 ");
    fs::create_directories("sound");
    float hz = 220;
    for (const char* name : kEffectFiles) {
      writeToneWav(std::string("sound/") + name, 2205, hz);
      hz += 40;
    }
    writeTga("textures/font.tga", 16, 16, 255, 255, 255, 255);
    writeTga("textures/clouds.tga", 8, 8, 220, 230, 255, 128);
    std::string widths;
    for (int i = 0; i < 112; ++i) widths += "0.5 ";
    writeText("font_size.dat", widths);
    options() = settings;
    saveOptions(kOptionsFileName);
  }
};

// Hooks that turn a fatal message or a refused model into an exception, so a test fails instead of the process
// ending.
[[noreturn]] inline void throwFatal(const char* caption, const char* text) {
  throw std::runtime_error(std::string(caption) + ": " + text);
}
[[noreturn]] inline void throwModelError(const std::string& line) {
  throw std::runtime_error(line);
}

}  // namespace floeplay::testing
