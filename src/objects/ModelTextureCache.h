// The model textures cache as the model store and the drawing see it: images loaded once by name, looked up by
// name when a mesh is drawn. SimpleModelTextureCache is the one used until the render layer's cache takes over.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay {

class ModelTextureCache {
 public:
  virtual ~ModelTextureCache() = default;
  // Loads the named image from the model folder unless the name is already in the cache. A missing image still
  // takes its entry and is not retried; meshes painted with it draw untextured.
  virtual void loadDefault(const std::string& name) = 0;
  // The texture under the name; null when the name is not in the cache or its image was missing.
  virtual const gfx::Texture* find(std::string_view name) const = 0;
};

class SimpleModelTextureCache : public ModelTextureCache {
 public:
  static constexpr int kCapacity = 100;  // entries; loads past it are ignored
  // Makes a texture from an image file path, or null when the file is missing or unreadable.
  using Loader = std::function<std::unique_ptr<gfx::Texture>(const std::string& path)>;

  SimpleModelTextureCache(std::string folder, Loader loader) : folder_(std::move(folder)), loader_(std::move(loader)) {}

  void loadDefault(const std::string& name) override;
  const gfx::Texture* find(std::string_view name) const override;
  // Puts a texture under a name directly (tests, tools).
  void insert(const std::string& name, std::unique_ptr<gfx::Texture> texture);
  void releaseAll() { entries_.clear(); }
  int count() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<gfx::Texture> texture;
  };
  std::string folder_;
  Loader loader_;
  std::vector<Entry> entries_;
};

}  // namespace floeplay
