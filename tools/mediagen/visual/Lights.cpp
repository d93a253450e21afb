// The scene's lights: a winter sun from the right, a cool fill from the left and a bright blue sky ambient.
#include <cstdio>

#include "visual/VisualMedia.h"

namespace floeplay::mediagen {

bool writeLights(const std::filesystem::path& programFolder) {
  std::FILE* f = std::fopen((programFolder / "lights1.txt").c_str(), "w");
  if (!f) {
    std::fprintf(stderr, "cannot write lights1.txt\n");
    return false;
  }
  // Meshes are drawn with a 0.5 grey material, and their normals are not renormalised: the floe group's scale of
  // 2.3 leaves them at 0.43 of their length, a drifting floe's at about 0.6. The colours here run well above 1 so
  // that sunlit snow on the floe and the tree reaches white (the lit colour clamps at 1 and the snow textures give
  // the grain), while the side turned from the sun keeps a cool blue shade from the ambient and the fill.
  // Type 3 is a directional light; the direction is the way the light travels. 9999 keeps a default.
  // The global ambient is 0xFF8090B8: (0.50, 0.56, 0.72).
  std::fprintf(f,
               "ambient 4286615736\n"
               "\n"
               "type 3\n"
               "diffuse 2.60 2.45 2.20 1.0\n"
               "specular 0.0 0.0 0.0 0.0\n"
               "ambient 0.35 0.37 0.45 0.0\n"
               "position 2000.0 1800.0 -1500.0\n"
               "direction -0.55 -0.70 0.45\n"
               "range 9999\n"
               "falloff 0\n"
               "attenuation0 9999\n"
               "attenuation1 9999\n"
               "attenuation2 9999\n"
               "theta 9999\n"
               "phi 9999\n"
               "\n"
               "type 3\n"
               "diffuse 0.80 0.95 1.25 1.0\n"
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
