/*
 * Keeps tables that turn texture file names into small slot numbers, so drawing code can hold a
 * number instead of a texture. A load looks the name up first and reads the file only for a new
 * name or one whose texture was let go. Entries are only appended, and each takes its own index as
 * its slot, so numbers hold until the table is emptied. Three shared tables serve sprites,
 * overlays and models.
 */
#include "render/TextureCache.h"

#include <cstdio>
#include <cstring>

#include "render/MediaFolder.h"

namespace floeplay {

namespace {
TextureCache gSpriteTextures(kSpriteTextureSlots);
TextureCache gOverlayTextures(kOverlayTextureSlots);
TextureCache gModelTextures(kModelTextureSlots);
}  // namespace

TextureCache& spriteTextures() {
  return gSpriteTextures;
}
TextureCache& overlayTextures() {
  return gOverlayTextures;
}
TextureCache& modelTextures() {
  return gModelTextures;
}

// The slots are allocated once here and never resized, so capacity() stays fixed while count()
// grows.
TextureCache::TextureCache(int capacity) : slots_(static_cast<size_t>(capacity)) {}

int TextureCache::find(const char* name) const {
  // Stored names are cut to 51 characters; a query is compared the same way.
  const size_t n = ::strnlen(name, kTextureNameBytes - 1);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const char* stored = entries_[i].name.data();
    if (std::strlen(stored) == n && std::memcmp(stored, name, n) == 0) return static_cast<int>(i);
  }
  return count();
}

void TextureCache::load(const char* name, gfx::GraphicsDevice& device, int mipLevels) {
  const int found = find(name);
  if (found < count()) {
    Entry& e = entries_[static_cast<size_t>(found)];
    // Only a released entry is read again, with its stored mip count. An entry whose file failed
    // to load is not marked, so it returns here without another disk read.
    if (e.released) {
      slots_[static_cast<size_t>(e.slot)] = loadTextureFile(device, e.name.data(), e.mipLevels);
      e.released = false;
    }
    return;
  }
  // The callers keep far below the capacity; past it nothing is loaded rather than written out of bounds.
  if (count() >= capacity()) return;
  Entry e;
  std::snprintf(e.name.data(), e.name.size(), "%s", name);
  e.slot = count();
  e.mipLevels = mipLevels;
  slots_[static_cast<size_t>(e.slot)] = loadTextureFile(device, name, mipLevels);
  entries_.push_back(e);
}

void TextureCache::loadDefault(const char* name, gfx::GraphicsDevice& device) {
  load(name, device, 0);
}

void TextureCache::loadExplicit(const char* name, gfx::GraphicsDevice& device, int mipLevels, TextureFormat) {
  load(name, device, mipLevels);
}

const gfx::Texture* TextureCache::textureAt(int slot) const {
  if (slot < 0 || slot >= count()) return nullptr;
  return slots_[static_cast<size_t>(slot)].get();
}

const char* TextureCache::nameAt(int slot) const {
  if (slot < 0 || slot >= count()) return "";
  return entries_[static_cast<size_t>(slot)].name.data();
}

// The entry stays in place because removing it would shift the later ones, and their indices must
// go on matching their slots.
void TextureCache::releaseTexture(const char* name) {
  const int found = find(name);
  if (found >= count()) return;
  Entry& e = entries_[static_cast<size_t>(found)];
  slots_[static_cast<size_t>(e.slot)].reset();
  e.released = true;
}

void TextureCache::releaseAll() {
  for (auto& s : slots_) s.reset();
  entries_.clear();
}

// The order of the loads fixes the slots. Starting from an empty cache, exp_ takes 0 to 20,
// bengal_ 21 to 27, tree_snow_ 28 to 30, star 31 and feather 32.
void preloadSpriteTextures(gfx::GraphicsDevice& device) {
  MediaFolderScope folder("textures");
  TextureCache& cache = spriteTextures();
  char name[kTextureNameBytes];
  for (int i = 0; i <= 20; ++i) {
    std::snprintf(name, sizeof name, "exp_%d.tga", i);
    cache.loadDefault(name, device);
  }
  for (int i = 0; i <= 6; ++i) {
    std::snprintf(name, sizeof name, "bengal_%d.tga", i);
    cache.loadDefault(name, device);
  }
  for (int i = 0; i <= 2; ++i) {
    std::snprintf(name, sizeof name, "tree_snow_%d.tga", i);
    cache.loadDefault(name, device);
  }
  cache.loadDefault("star.tga", device);
  cache.loadDefault("feather.tga", device);
}

}  // namespace floeplay
