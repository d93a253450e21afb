#include <utility>

#include "platform/image/Image.h"
#include "render/TextureCache.h"

namespace floeplay {

std::unique_ptr<gfx::Texture> loadTextureFile(gfx::GraphicsDevice& device, const char* name, int mipLevels) {
  image::Image img;
  if (!image::loadImage(name, &img)) return nullptr;
  // The decoded image becomes the chain's first level, and the chain goes once the device has it: the texture is the
  // only copy that stays.
  image::MipChain chain = image::buildMipChain(std::move(img), mipLevels);
  if (chain.levels.empty()) return nullptr;
  std::unique_ptr<gfx::Texture> texture =
      device.createTexture(chain.levels.data(), static_cast<int>(chain.levels.size()));
  if (texture) device.nameTexture(texture.get(), name);
  return texture;
}

}  // namespace floeplay
