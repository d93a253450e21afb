// What the files of GlDevice share: the uniform shadow, the GL resources behind textures and buffers, the vertex
// layouts and the translations of the device's enumerations into GL's. Only GlDevice*.cpp include it.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gfx/GlDevice.h"

namespace floeplay::gfx::gl {

inline constexpr uint64_t kStreamSerial = 1;  // vertex buffers count from 2
inline constexpr int kAttrPosition = 0, kAttrNormal = 1, kAttrColor = 2, kAttrTex = 3, kAttrTex2 = 4;
// The texture unit stage 1 is bound to (units 0 and 1 are the present pass's).
inline constexpr int kStage1Unit = 2;

// The ring client-memory vertices stream through (two full batches; the driver holds one store of this size, as
// llvmpipe reads the vertices when they are drawn and lets an orphaned store go at once), and what one held-back
// batch may gather.
inline constexpr size_t kStreamBytes = size_t{1} << 20;
inline constexpr size_t kBatchBytes = size_t{512} << 10;
inline constexpr int kMaxBatchDraws = 4096;

// One uniform with the values last sent to it (n < 0: nothing sent yet).
template <typename T, int N>
struct Cached {
  GLint loc = -1;
  T v[N] = {};
  int n = -1;
};

// True (after sending the held-back draws, which were made with the old values) when x differs from what the
// uniform holds.
template <typename T, int N>
inline bool changes(GlDevice& d, Cached<T, N>& c, const T* x, int n) {
  if (c.n == n && std::memcmp(c.v, x, sizeof(T) * size_t(n)) == 0) return false;
  d.flush();
  std::memcpy(c.v, x, sizeof(T) * size_t(n));
  c.n = n;
  return true;
}

inline void send(GlDevice& d, Cached<GLint, 1>& c, GLint a) {
  if (changes(d, c, &a, 1)) glUniform1i(c.loc, a);
}
inline void send(GlDevice& d, Cached<GLint, 3>& c, GLint a, GLint b, GLint e) {
  GLint x[3] = {a, b, e};
  if (changes(d, c, x, 3)) glUniform3i(c.loc, a, b, e);
}
inline void send(GlDevice& d, Cached<float, 1>& c, float a) {
  if (changes(d, c, &a, 1)) glUniform1f(c.loc, a);
}
inline void send(GlDevice& d, Cached<float, 3>& c, float a, float b, float e) {
  float x[3] = {a, b, e};
  if (changes(d, c, x, 3)) glUniform3f(c.loc, a, b, e);
}
inline void send(GlDevice& d, Cached<float, 4>& c, float a, float b, float e, float f) {
  float x[4] = {a, b, e, f};
  if (changes(d, c, x, 4)) glUniform4f(c.loc, a, b, e, f);
}
inline void sendMatrix(GlDevice& d, Cached<float, 16>& c, const float* m) {
  if (changes(d, c, m, 16)) glUniformMatrix4fv(c.loc, 1, GL_FALSE, m);
}
inline void sendMatrix(GlDevice& d, Cached<float, 9>& c, const float* m) {
  if (changes(d, c, m, 9)) glUniformMatrix3fv(c.loc, 1, GL_FALSE, m);
}
template <int N>
inline void sendVec4s(GlDevice& d, Cached<float, N>& c, const float* v, int count) {
  if (changes(d, c, v, count * 4)) glUniform4fv(c.loc, count, v);
}
template <int N>
inline void sendVec2s(GlDevice& d, Cached<float, N>& c, const float* v, int count) {
  if (changes(d, c, v, count * 2)) glUniform2fv(c.loc, count, v);
}

// Turns rows of row bytes over, the last first.
void flipRows(std::vector<uint8_t>* data, size_t row, int rows);

// Blending factor, compare function, primitive type and addressing mode in GL's terms.
GLenum blendFactor(uint32_t b);
// A blend factor as a draw laying two textures reads it: its source alpha is the coverage, the second output's.
inline int layerBlendFactor(int f) {
  return f == GL_SRC_ALPHA ? GL_SRC1_ALPHA : f == GL_ONE_MINUS_SRC_ALPHA ? GL_ONE_MINUS_SRC1_ALPHA : f;
}
GLenum compareFunc(uint32_t c);
GLenum primitiveMode(Primitive p);
GLint wrapMode(uint32_t a);

// Byte offsets of the attributes of a vertex format; -1 where absent.
struct Layout {
  int position = 0, positionSize = 3, normal = -1, color = -1, tex = -1, tex2 = -1, size = 0;
};
inline Layout layoutOf(uint32_t fvf) {
  Layout l;
  int at = 0;
  if (fvf & kFvfXyzRhw) {
    l.positionSize = 4;
    at = 16;
  } else {
    at = 12;
  }
  if (fvf & kFvfNormal) {
    l.normal = at;
    at += 12;
  }
  if (fvf & kFvfDiffuse) {
    l.color = at;
    at += 4;
  }
  if (fvf & kFvfTex1) {
    l.tex = at;
    at += 8;
  } else if (fvf & kFvfTex2) {
    l.tex = at;
    l.tex2 = at + 8;
    at += 16;
  }
  l.size = at;
  return l;
}

inline ColorValue argbToColor(uint32_t argb) {
  return {((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
          ((argb >> 24) & 255) / 255.0f};
}

class GlTexture : public Texture {
 public:
  GlTexture(GLuint id, int w, int h, int levels, std::shared_ptr<GlDevice::Link> link)
      : id_(id), w_(w), h_(h), levels_(levels), link_(std::move(link)) {}
  ~GlTexture() override;
  int width() const override { return w_; }
  int height() const override { return h_; }
  int levels() const override { return levels_; }
  GLuint id() const { return id_; }
  const char* name() const { return name_; }
  void setName(const char* name) {
    std::strncpy(name_, name ? name : "", sizeof name_ - 1);
    name_[sizeof name_ - 1] = 0;
  }

 private:
  GLuint id_;
  int w_, h_, levels_;
  std::shared_ptr<GlDevice::Link> link_;
  char name_[52] = {};  // the file it was made from, as the texture caches hold names
};

// The buffer is written in place: lock maps the whole of it afresh (what was there before is gone, and draws made
// from it earlier still read the old contents), unlock hands it back. Only when the driver will not map does a
// copy in memory stand in, sent whole at unlock.
class GlVertexBuffer : public VertexBuffer {
 public:
  GlVertexBuffer(GLuint id, uint64_t serial, uint32_t bytes, uint32_t fvf, std::shared_ptr<GlDevice::Link> link)
      : id_(id), serial_(serial), bytes_(bytes), fvf_(fvf), link_(std::move(link)) {}
  ~GlVertexBuffer() override;
  uint32_t size() const override { return bytes_; }
  uint32_t format() const override { return fvf_; }
  void* lock() override;
  void unlock() override;
  GLuint id() const { return id_; }
  // GL reuses the names of deleted buffers; the serial tells buffers apart for the whole run.
  uint64_t serial() const { return serial_; }
  bool locked() const { return locked_; }

 private:
  GLuint id_;
  uint64_t serial_;
  uint32_t bytes_, fvf_;
  std::shared_ptr<GlDevice::Link> link_;
  bool locked_ = false;
  void* mapped_ = nullptr;         // the store while locked, when the driver mapped it
  std::vector<uint8_t> fallback_;  // only when mapping failed
};

// The indices stay in memory as well: every indexed draw checks them against the vertex buffer it reads.
class GlIndexBuffer : public IndexBuffer {
 public:
  GlIndexBuffer(GLuint id, uint32_t count, std::shared_ptr<GlDevice::Link> link)
      : id_(id), shadow_(count), link_(std::move(link)) {}
  ~GlIndexBuffer() override;
  uint32_t count() const override { return static_cast<uint32_t>(shadow_.size()); }
  uint16_t* lock() override { return shadow_.data(); }
  void unlock() override {
    // Element buffers bind to the vertex array; use the copy-write target to leave it alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, id_);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, static_cast<GLsizeiptr>(shadow_.size() * 2), shadow_.data());
  }
  GLuint id() const { return id_; }
  const uint16_t* data() const { return shadow_.data(); }

 private:
  GLuint id_;
  std::vector<uint16_t> shadow_;
  std::shared_ptr<GlDevice::Link> link_;
};

}  // namespace floeplay::gfx::gl

namespace floeplay::gfx {

// Textures reach their device through this, to send the draws that still use them before they go; the device
// clears it when it goes first.
struct GlDevice::Link {
  GlDevice* device = nullptr;
  // Before texture t (GL name id) is deleted: the draws held back that use it go out, and no stage keeps it, so a
  // later draw is untextured until a texture is set, and a new texture made at the same address is bound anew.
  void textureGone(const Texture* t, GLuint id) {
    if (!device) return;
    device->flush();
    if (device->boundTexture_ == int64_t{id}) device->boundTexture_ = -1;
    if (device->boundTexture1_ == int64_t{id}) device->boundTexture1_ = -1;
    for (int stage = 0; stage < kTextureStages; ++stage) {
      if (device->state_.texture[stage] != t) continue;
      device->state_.setTexture(stage, nullptr);
      device->dirtyTexture_ = true;
    }
  }
  // Before a vertex or index buffer goes: a stream or index source that is the buffer is set to none, so no draw
  // reads a buffer that is gone (or a later buffer made at the same address).
  void vertexBufferGone(const VertexBuffer* b) {
    if (device && device->state_.stream == b) device->state_.stream = nullptr;
  }
  void indexBufferGone(const IndexBuffer* b) {
    if (device && device->state_.indices == b) device->state_.indices = nullptr;
  }
};

struct GlDevice::Uniforms {
  gl::Cached<GLint, 1> preTransformed, lighting, hasDiffuse, colorVertex, diffuseSource, ambientSource, lightCount;
  gl::Cached<GLint, 1> vertexFog, rangeFog, hasTexture, flat, alphaFunc, fogOn, tableFog;
  gl::Cached<GLint, 3> colorStage, alphaStage;
  gl::Cached<float, 1> alphaRef;
  gl::Cached<float, 3> globalAmbient, fogParams, tableFogParams, fogColor;
  gl::Cached<float, 4> viewport, matDiffuse, matAmbient, matEmissive;
  gl::Cached<float, 16> worldViewProj, worldView;
  gl::Cached<float, 9> normalMatrix;
  gl::Cached<float, kMaxLights * 4> lightDiffuse, lightAmbient, lightPos, lightDir, lightAtt;
  gl::Cached<float, kMaxLights * 2> lightCone;
  GLint texture = -1;
};

template <typename Issue>
void GlDevice::submit(const Issue& issue) {
  ++submissions_;
  if (!counting_) {
    issue();
    return;
  }
  beginCountedDraw();
  issue();  // the count of what is produced: nothing written but the stencil
  countDrawnFragments();
  issue();  // the draw itself, the stencil counting what it draws
  endCountedDraw();
}

}  // namespace floeplay::gfx
