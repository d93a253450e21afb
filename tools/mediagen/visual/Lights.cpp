// The scene's lights: a low winter sun from the right, a cool fill from the left and a soft blue ambient.
#include <cstdio>

#include "visual/VisualMedia.h"

namespace floeplay::mediagen {

bool writeLights(const std::filesystem::path& programFolder) {
  std::FILE* f = std::fopen((programFolder / "lights1.txt").c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "cannot write lights1.txt\n");
    return false;
  }
  // Meshes are drawn with a 0.5 grey material, so the colours here run above 1 to light the textures fully.
  // Type 3 is a directional light; the direction is the way the light travels. 9999 keeps a default.
  std::fprintf(f,
               "ambient 4284114048\n"
               "\n"
               "type 3\n"
               "diffuse 1.95 1.78 1.50 1.0\n"
               "specular 0.0 0.0 0.0 0.0\n"
               "ambient 0.10 0.09 0.08 0.0\n"
               "position 2000.0 900.0 -1500.0\n"
               "direction -0.62 -0.55 0.56\n"
               "range 9999\n"
               "falloff 0\n"
               "attenuation0 9999\n"
               "attenuation1 9999\n"
               "attenuation2 9999\n"
               "theta 9999\n"
               "phi 9999\n"
               "\n"
               "type 3\n"
               "diffuse 0.55 0.68 0.95 1.0\n"
               "specular 0.0 0.0 0.0 0.0\n"
               "ambient 0.0 0.0 0.0 0.0\n"
               "position -2000.0 300.0 -800.0\n"
               "direction 0.80 -0.25 0.55\n"
               "range 9999\n"
               "falloff 0\n"
               "attenuation0 9999\n"
               "attenuation1 9999\n"
               "attenuation2 9999\n"
               "theta 9999\n"
               "phi 9999\n");
  return std::fclose(f) == 0;
}

}  // namespace floeplay::mediagen
