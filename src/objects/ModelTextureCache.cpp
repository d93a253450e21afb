/*
 * Holds textures in a list searched linearly by name, each name at most once. Loading keeps an
 * existing entry, while inserting replaces its texture.
 */
#include "objects/ModelTextureCache.h"

namespace floeplay {

void SimpleModelTextureCache::loadDefault(const std::string& name) {
  for (const Entry& e : entries_) {
    if (e.name == name) return;
  }
  if (count() >= kCapacity) return;
  std::string path = folder_.empty() ? name : folder_ + "/" + name;
  entries_.push_back({name, loader_ ? loader_(path) : nullptr});
}

const gfx::Texture* SimpleModelTextureCache::find(std::string_view name) const {
  for (const Entry& e : entries_) {
    if (e.name == name) return e.texture.get();
  }
  return nullptr;
}

void SimpleModelTextureCache::insert(const std::string& name, std::unique_ptr<gfx::Texture> texture) {
  for (Entry& e : entries_) {
    if (e.name == name) {
      // The former texture is destroyed here, so pointers that find returned for it become
      // invalid.
      e.texture = std::move(texture);
      return;
    }
  }
  if (count() < kCapacity) entries_.push_back({name, std::move(texture)});
}

}  // namespace floeplay
