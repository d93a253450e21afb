// A name-to-slot table of device textures. Every distinct file is loaded once per device lifetime into the next
// slot; slot numbers are stable until releaseAll, so an image sequence loaded in one go occupies consecutive slots
// and frame i is drawn from slot(frame 0) + i.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay {

constexpr int kTextureNameBytes = 52;  // NUL-terminated file name, at most 51 characters
constexpr int kSpriteTextureSlots = 500;
constexpr int kOverlayTextureSlots = 100;
constexpr int kModelTextureSlots = 100;

// Image formats a caller may ask for with the explicit load; the loader keeps RGBA either way.
enum class TextureFormat { Unknown, R8G8B8, A8R8G8B8 };

class TextureCache {
 public:
  explicit TextureCache(int capacity);

  // Position of the first entry named name (byte for byte, case-sensitive), or count() when there is none.
  int find(const char* name) const;
  // Loads name from the current folder with a complete mip chain into the next slot, unless it is already there.
  // A file that does not load still takes its slot (which stays empty) and is not retried until releaseAll.
  void loadDefault(const char* name, gfx::GraphicsDevice& device);
  // The same with a chosen number of mip levels (0: complete chain).
  void loadExplicit(const char* name, gfx::GraphicsDevice& device, int mipLevels, TextureFormat format);
  // The texture in a slot; null for an empty slot or a slot past count.
  const gfx::Texture* textureAt(int slot) const;
  // Lets the texture of an entry go while keeping its entry and slot: the next load of that name reads the file
  // again into the same slot, with the mip levels it had. For a picture shown only now and then (the loading
  // screen's), whose texture would otherwise stay resident for the whole run.
  void releaseTexture(const char* name);
  // Releases every texture and forgets every entry.
  void releaseAll();

  int count() const { return static_cast<int>(entries_.size()); }
  int capacity() const { return static_cast<int>(slots_.size()); }
  const char* nameAt(int slot) const;

 private:
  struct Entry {
    std::array<char, kTextureNameBytes> name{};
    int slot = 0;
    int mipLevels = 0;
    bool released = false;  // the texture was let go by releaseTexture; the next load reads the file again
  };
  void load(const char* name, gfx::GraphicsDevice& device, int mipLevels);

  std::vector<Entry> entries_;
  std::vector<std::unique_ptr<gfx::Texture>> slots_;
};

TextureCache& spriteTextures();
TextureCache& overlayTextures();
TextureCache& modelTextures();

// Loads an image file from the current folder into a texture: levels 0 means a complete mip chain. Null when the
// file is missing or unreadable.
std::unique_ptr<gfx::Texture> loadTextureFile(gfx::GraphicsDevice& device, const char* name, int mipLevels = 0);

// The preload list: the sprite textures loaded in a fixed order at every restore, so each sequence is contiguous.
void preloadSpriteTextures(gfx::GraphicsDevice& device);

}  // namespace floeplay
