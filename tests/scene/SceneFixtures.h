// Writer-built stand-ins for the scene's models, for tests that drive real skinned models.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "objects/ModelStore.h"
#include "objects/ModelWriter.h"

namespace floeplay::testing {

// A one-bone model with the named sequences, each of the given frame count at 10 frames per second, and one body
// part with `variants` submodels per part for `parts` parts.
inline ModelDesc sequenceModel(const std::vector<std::pair<std::string, int>>& sequences, int parts = 1,
                               int variants = 1) {
  ModelDesc d;
  ModelDesc::Bone root;
  root.name = "root";
  d.bones = {root};
  for (const auto& [name, frames] : sequences) {
    ModelDesc::Sequence s;
    s.name = name;
    s.fps = 10;
    s.frames = frames;
    d.sequences.push_back(s);
  }
  d.textures = {{"skin.png", 0, 8, 8}};
  for (int p = 0; p < parts; ++p) {
    ModelDesc::BodyPart part;
    part.name = "part" + std::to_string(p);
    part.base = 1;
    for (int v = 0; v < variants; ++v) part.submodels.push_back(ModelDesc::Submodel{});
    for (int b = 0; b < p; ++b) part.base *= variants;
    d.bodyParts.push_back(part);
  }
  return d;
}

// Writes the model into "model/" of the current folder and gives the store a fresh start.
inline void installModel(const ModelDesc& d, const std::string& name) {
  std::filesystem::create_directories("model");
  writeModelFiles(d, "model", name);
  modelStore().release();
  modelStore().create();
}

}  // namespace floeplay::testing
