// The installation folder the benchmarks and the performance tests run in: the generated media (build/media),
// each entry linked, and while the generator makes no skeletal models yet, stand-ins of a size like the real
// ones (the bear about 2 400 triangles over 16 bones, the birds about 400) with every sequence the scene plays.
// Figures measured on stand-ins say so in the README.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "objects/ModelWriter.h"

namespace floeplay::bench {

// Every animation the bear and the birds are asked for.
inline const char* const kStandInSequences[] = {
    "bengal_dance",
    "blow_dudka",
    "burst_rocket",
    "cheer_foot",
    "clear_eyes",
    "clear_face",
    "clear_tree",
    "dance",
    "down_for_rocket",
    "draw_rocket",
    "draw_rocket_finish",
    "dress_hat",
    "firework_dance",
    "fly",
    "fly1",
    "fly2",
    "from_idle1",
    "gum_burst",
    "gum_take",
    "head_down",
    "head_up",
    "head_up_wait",
    "idle",
    "idle1",
    "lights_dance",
    "lights_on_off",
    "open_champagne",
    "play_harp",
    "ready_fly",
    "rocket_burst",
    "sad_wait",
    "shake_hand_1",
    "shake_hand_2",
    "shake_head",
    "shocked",
    "sit_dance",
    "sneeze",
    "start_wait_rocket",
    "to_idle1",
    "wait",
    "wait_rocket",
    "wave_hand",
    "wild_wait",
    "wizard",
};

// A closed ellipsoid of rings x segments quads in strips, its rings shared out over bones 0..bones-1.
inline ModelDesc::Submodel standInBody(int rings, int segments, float radius, float height, float y0, int bones) {
  ModelDesc::Submodel m;
  m.name = "body";
  const float pi = 3.14159265f;
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s < segments; ++s) {
      float th = pi * float(r) / float(rings), ph = 2 * pi * float(s) / float(segments);
      float nx = std::sin(th) * std::cos(ph), ny = -std::cos(th), nz = std::sin(th) * std::sin(ph);
      int bone = std::min(bones - 1, r * bones / (rings + 1));
      m.vertices.push_back({bone, radius * nx, y0 + height * 0.5f * (1 + ny), radius * nz});
      m.normals.push_back({bone, nx, ny, nz});
    }
  ModelDesc::Mesh mesh;
  mesh.normalCount = int(m.normals.size());
  for (int r = 0; r < rings; ++r) {
    ModelDesc::Group g;
    for (int s = 0; s <= segments; ++s)
      for (int k = 0; k < 2; ++k) {
        int v = (r + k) * segments + s % segments;
        g.vertices.push_back({v, v, s * 63 / segments, (r + k) * 63 / rings});
      }
    mesh.groups.push_back(g);
  }
  m.meshes.push_back(mesh);
  return m;
}

inline ModelDesc standInModel(int rings, int segments, float radius, float height, int bones, int parts) {
  ModelDesc d;
  for (int b = 0; b < bones; ++b) {
    ModelDesc::Bone bone;
    bone.name = "bone" + std::to_string(b);
    bone.parent = b == 0 ? -1 : 0;
    d.bones.push_back(bone);
  }
  for (const char* name : kStandInSequences) {
    ModelDesc::Sequence s;
    s.name = name;
    s.fps = 30;
    // The rocket's bear must still be in his burst when the bird has finished dragging.
    s.frames = std::string(name) == "rocket_burst" ? 120 : std::string(name) == "draw_rocket_finish" ? 20 : 45;
    // A slow sway of every bone, so the skinning has real matrices to work with.
    for (int b = 1; b < bones; ++b) {
      auto& c = s.channel(0, b, 3, bones);
      for (int f = 0; f < s.frames; ++f) c.frames.push_back(int16_t(200 * std::sin(6.2832 * f / s.frames + b)));
      d.bones[size_t(b)].scale[3] = 0.0005f;
    }
    d.sequences.push_back(s);
  }
  d.textures = {{"skin.png", 0, 64, 64}};
  int base = 1;
  for (int p = 0; p < parts; ++p) {
    ModelDesc::BodyPart part;
    part.name = "part" + std::to_string(p);
    part.base = base;
    int variants = p == 0 ? 1 : p == 1 ? 4 : 2;
    for (int v = 0; v < variants; ++v) {
      if (p == 0)
        part.submodels.push_back(standInBody(rings, segments, radius, height, 0, bones));
      else if (p == 1 || v == 1)  // the face, and the shown variant of each prop
        part.submodels.push_back(standInBody(8, 12, radius * 0.3f, height * 0.25f, height * 0.8f, bones));
      else
        part.submodels.push_back(ModelDesc::Submodel{});
    }
    base *= variants;
    d.bodyParts.push_back(part);
  }
  return d;
}

// Makes folder (emptied first) the installation folder; media: the generated one. False when it cannot.
inline bool makeStandInFolder(const std::string& folder, const std::string& media) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(media)) return false;
  for (const auto& e : fs::directory_iterator(media)) {
    fs::create_symlink(fs::absolute(e.path()), fs::path(folder) / e.path().filename(), ec);
    if (ec) return false;
  }
  if (fs::exists(fs::path(media) / "model" / "bear.mdl")) return true;
  fs::remove(fs::path(folder) / "model", ec);
  fs::create_directories(fs::path(folder) / "model");
  const std::string out = (fs::path(folder) / "model").string();
  return writeModelFiles(standInModel(30, 32, 45, 110, 16, 8), out, "bear.mdl") &&
         writeModelFiles(standInModel(10, 10, 20, 20, 4, 1), out, "albatros.mdl") &&
         writeModelFiles(standInModel(8, 10, 10, 12, 4, 1), out, "gull1.mdl");
}

}  // namespace floeplay::bench
