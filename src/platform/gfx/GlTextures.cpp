// Textures, vertex buffers and index buffers in GL, and the link by which they reach their device.
#include <algorithm>
#include <vector>

#include "platform/gfx/GlDeviceParts.h"

namespace floeplay::gfx {
namespace gl {

GlTexture::~GlTexture() {
  link_->textureGone(this, id_);
  glDeleteTextures(1, &id_);
}

GlVertexBuffer::~GlVertexBuffer() {
  link_->vertexBufferGone(this);
  glDeleteBuffers(1, &id_);
}

void* GlVertexBuffer::lock() {
  if (locked_) return mapped_ ? mapped_ : fallback_.data();
  glBindBuffer(GL_ARRAY_BUFFER, id_);
  // A fresh store (the driver never waits for draws still reading the old one), written in place.
  mapped_ = glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes_, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
  locked_ = true;
  if (mapped_) return mapped_;
  fallback_.resize(bytes_);
  return fallback_.data();
}

void GlVertexBuffer::unlock() {
  if (!locked_) return;
  locked_ = false;
  glBindBuffer(GL_ARRAY_BUFFER, id_);
  if (mapped_) {
    mapped_ = nullptr;
    glUnmapBuffer(GL_ARRAY_BUFFER);
    return;
  }
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes_), fallback_.data(), GL_DYNAMIC_DRAW);
}

GlIndexBuffer::~GlIndexBuffer() {
  link_->indexBufferGone(this);
  glDeleteBuffers(1, &id_);
}

namespace {

// How few channels hold every level's texels exactly.
enum class TexelLayout {
  Rgba,       // as given
  Alpha,      // the colour white throughout: the alpha alone (GL_R8), read back as (1, 1, 1, a)
  Grey,       // grey and opaque: one channel (GL_R8), read back as (g, g, g, 1)
  GreyAlpha,  // grey with alpha: two channels (GL_RG8), read back as (g, g, g, a)
};

TexelLayout layoutOf(const ImageLevel* levels, int count) {
  bool white = true, grey = true, opaque = true;
  for (int i = 0; i < count && (white || grey); ++i) {
    const uint8_t* p = levels[i].rgba;
    const size_t n = size_t(levels[i].width) * size_t(levels[i].height);
    for (size_t k = 0; k < n; ++k, p += 4) {
      white = white && (p[0] & p[1] & p[2]) == 255;
      grey = grey && p[0] == p[1] && p[0] == p[2];
      opaque = opaque && p[3] == 255;
    }
  }
  if (white) return TexelLayout::Alpha;
  if (grey) return opaque ? TexelLayout::Grey : TexelLayout::GreyAlpha;
  return TexelLayout::Rgba;
}

// One level's texels in the layout's channels (Alpha: a; Grey: g; GreyAlpha: g, a).
void packTexels(const ImageLevel& level, TexelLayout layout, std::vector<uint8_t>* out) {
  const size_t n = size_t(level.width) * size_t(level.height);
  const uint8_t* p = level.rgba;
  if (layout == TexelLayout::GreyAlpha) {
    out->resize(n * 2);
    for (size_t k = 0; k < n; ++k, p += 4) {
      (*out)[k * 2] = p[0];
      (*out)[k * 2 + 1] = p[3];
    }
    return;
  }
  const int channel = layout == TexelLayout::Alpha ? 3 : 0;
  out->resize(n);
  for (size_t k = 0; k < n; ++k, p += 4) (*out)[k] = p[channel];
}

}  // namespace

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
  // Each level must halve the last (down to 1 by 1, where the chain ends); a chain that does not stops where it
  // goes wrong.
  int used = 0;
  for (int i = 0; i < levelCount; ++i) {
    const ImageLevel& l = levels[i];
    if (i > 0 && (std::max(levels[0].width, levels[0].height) >> i) == 0) break;
    bool fits =
        i == 0 || (l.width == std::max(1, levels[0].width >> i) && l.height == std::max(1, levels[0].height >> i));
    if (!l.rgba || l.width <= 0 || l.height <= 0 || !fits) break;
    ++used;
  }
  if (used == 0) {
    glDeleteTextures(1, &id);
    return nullptr;
  }
  // Images that are white or grey throughout keep only the channels they need; sampling and filtering work per
  // channel, so what a draw reads is the same.
  const TexelLayout layout = layoutOf(levels, used);
  const GLenum internal = layout == TexelLayout::Rgba ? GL_RGBA8 : layout == TexelLayout::GreyAlpha ? GL_RG8 : GL_R8;
  const GLenum format = layout == TexelLayout::Rgba ? GL_RGBA : layout == TexelLayout::GreyAlpha ? GL_RG : GL_RED;
  std::vector<uint8_t> packed;
  auto texels = [&](int i) -> const void* {
    if (layout == TexelLayout::Rgba) return levels[i].rgba;
    packTexels(levels[i], layout, &packed);
    return packed.data();
  };
  if (immutableTextures_) {
    // The whole chain at once: level by level, the driver first makes a store for level 0 alone and then, on first
    // use, the complete store again beside it.
    glTexStorage2D(GL_TEXTURE_2D, used, internal, levels[0].width, levels[0].height);
    for (int i = 0; i < used; ++i)
      glTexSubImage2D(GL_TEXTURE_2D, i, 0, 0, levels[i].width, levels[i].height, format, GL_UNSIGNED_BYTE, texels(i));
  } else {
    for (int i = 0; i < used; ++i)
      glTexImage2D(GL_TEXTURE_2D, i, GLint(internal), levels[i].width, levels[i].height, 0, format, GL_UNSIGNED_BYTE,
                   texels(i));
  }
  if (layout != TexelLayout::Rgba) {
    const GLint alpha[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    const GLint grey[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
    const GLint greyAlpha[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA,
                     layout == TexelLayout::Alpha  ? alpha
                     : layout == TexelLayout::Grey ? grey
                                                   : greyAlpha);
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
  return std::make_unique<GlVertexBuffer>(id, ++bufferSerial_, bytes, fvf, link_);
}

std::unique_ptr<IndexBuffer> GlDevice::createIndexBuffer(uint32_t count) {
  if (count == 0) return nullptr;
  flush();
  GLuint id = 0;
  glGenBuffers(1, &id);
  glBindBuffer(GL_COPY_WRITE_BUFFER, id);
  glBufferData(GL_COPY_WRITE_BUFFER, count * 2, nullptr, GL_DYNAMIC_DRAW);
  return std::make_unique<GlIndexBuffer>(id, count, link_);
}

}  // namespace floeplay::gfx
