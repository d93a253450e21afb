#include "platform/image/Image.h"
#include "render/TextureCache.h"

namespace floeplay {

std::unique_ptr<gfx::Texture> loadTextureFile(gfx::GraphicsDevice& device, const char* name, int mipLevels) {
  image::Image img;
  if (!image::loadImage(name, &img)) return nullptr;
  image::MipChain chain = image::buildMipChain(img, mipLevels);
  if (chain.levels.empty()) return nullptr;
  std::unique_ptr<gfx::Texture> texture =
      device.createTexture(chain.levels.data(), static_cast<int>(chain.levels.size()));
  if (texture) device.nameTexture(texture.get(), name);
  return texture;
}

}  // namespace floeplay
