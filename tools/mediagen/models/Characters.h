// The three character models of the show and the textures they are painted with.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "models/ModelKit.h"

namespace floeplay::mediagen {

// The textures of a model under construction: each added picture becomes one texture record (skin slot).
struct TextureSet {
  std::vector<ModelDesc::Texture> records;
  std::vector<std::pair<std::string, Picture>> pictures;
  int add(const std::string& name, Picture p, int flags = 0) {
    records.push_back({name, flags, p.width(), p.height()});
    pictures.emplace_back(name, std::move(p));
    return static_cast<int>(records.size()) - 1;
  }
};

struct CharacterModel {
  std::string file;
  ModelDesc desc;
  TextureSet textures;
};

// Length of the harp track the bear plays along with (seconds of music); "play_harp" lasts it / 0.8.
constexpr float kHarpTrackSeconds = 17.8f;

CharacterModel makeBear();
CharacterModel makeGull();
CharacterModel makeAlbatross();

}  // namespace floeplay::mediagen
