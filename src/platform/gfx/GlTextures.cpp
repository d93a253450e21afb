// Textures, vertex buffers and index buffers in GL, and the link by which a texture reaches its device.
#include <algorithm>

#include "platform/gfx/GlDeviceParts.h"

namespace floeplay::gfx {
namespace gl {

GlTexture::~GlTexture() {
  link_->textureGone(this, id_);
  glDeleteTextures(1, &id_);
}

}  // namespace gl

using namespace gl;

std::unique_ptr<Texture> GlDevice::createTexture(const ImageLevel* levels, int levelCount) {
  if (!levels || levelCount < 1 || levels[0].width <= 0 || levels[0].height <= 0) return nullptr;
  flush();
  boundTexture_ = -1;
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  int used = 0;
  for (int i = 0; i < levelCount; ++i) {
    const ImageLevel& l = levels[i];
    // Each level must halve the last (down to 1); a chain that does not stops where it goes wrong.
    bool fits =
        i == 0 || (l.width == std::max(1, levels[0].width >> i) && l.height == std::max(1, levels[0].height >> i));
    if (!l.rgba || l.width <= 0 || l.height <= 0 || !fits) break;
    glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, l.width, l.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, l.rgba);
    ++used;
  }
  if (used == 0) {
    glDeleteTextures(1, &id);
    return nullptr;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, used - 1);
  dirtyTexture_ = true;
  return std::make_unique<GlTexture>(id, levels[0].width, levels[0].height, used, link_);
}

std::unique_ptr<VertexBuffer> GlDevice::createVertexBuffer(uint32_t bytes, uint32_t fvf) {
  if (bytes == 0) return nullptr;
  flush();
  GLuint id = 0;
  glGenBuffers(1, &id);
  glBindBuffer(GL_ARRAY_BUFFER, id);
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
  dirtyFormat_ = true;
  return std::make_unique<GlVertexBuffer>(id, ++bufferSerial_, bytes, fvf);
}

std::unique_ptr<IndexBuffer> GlDevice::createIndexBuffer(uint32_t count) {
  if (count == 0) return nullptr;
  flush();
  GLuint id = 0;
  glGenBuffers(1, &id);
  glBindBuffer(GL_COPY_WRITE_BUFFER, id);
  glBufferData(GL_COPY_WRITE_BUFFER, count * 2, nullptr, GL_DYNAMIC_DRAW);
  return std::make_unique<GlIndexBuffer>(id, count);
}

}  // namespace floeplay::gfx
