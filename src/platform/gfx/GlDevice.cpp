/*
 * Brings the device up on the window's GL context, keeps the offscreen back buffer through resets,
 * and carries out clears and read-backs. Construction runs through create() and init(), which
 * probes whether the window can take frames directly, builds a whole back buffer once, then lets
 * chooseTarget() pick where drawing goes. The back buffer's parts are made on demand, a zero GL
 * name meaning that a part is absent. Resets, clears and read-backs flush held-back draws first,
 * so these land in the picture they were made for.
 */
#include "platform/gfx/GlDevice.h"

#include <algorithm>
#include <string>

#include "platform/gfx/GlDeviceParts.h"
#include "platform/gfx/GlPrograms.h"
#include "platform/window/Window.h"

namespace floeplay::gfx {

using namespace gl;

GlDevice::GlDevice(win::Window& window) : window_(window) {}

// When init() stops half way, d is destroyed with only some GL objects made, so the destructor has
// to cope with names that are still 0.
std::unique_ptr<GlDevice> GlDevice::create(win::Window& window, int width, int height, std::string* error) {
  std::unique_ptr<GlDevice> d(new GlDevice(window));
  if (!d->init(width, height, error)) return nullptr;
  return d;
}

bool GlDevice::init(int width, int height, std::string* error) {
  // epoxy packs the version as major x 10 + minor: 3.3 gives 33, 4.5 gives 45.
  if (epoxy_gl_version() < 33) {
    if (error) *error = "OpenGL 3.3 is not available";
    return false;
  }
  if (!initPresent(error) || !initPrograms(error)) return false;
  immutableTextures_ = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &streamBuffer_);
  glGenSamplers(1, &sampler_);
  // A sampler object overrides the filter and wrap settings of whatever texture is bound to its
  // unit.
  glBindSampler(0, sampler_);
  makeBuiltInPrograms();  // the layering program binds the sampler to its second unit
  staging_.resize(kBatchBytes);
  first_.resize(kMaxBatchDraws);
  count_.resize(kMaxBatchDraws);
  link_ = std::make_shared<Link>();
  link_->device = this;

  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex's colour
  // A core context accepts attribute pointers and draws only with a vertex array bound.
  glBindVertexArray(vao_);
  // Whether frames can be drawn into the window itself: its alpha, depth and stencil must hold what the back
  // buffer's do (the alpha is never shown, but blending and read-backs see it).
  GLint alphaBits = 0, depthBits = 0, stencilBits = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                        &stencilBits);
  const bool clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
  // A size query that GL rejects leaves its 0 in place, so the window is then turned down. Clip
  // control is what lets the window's origin move to the upper left.
  windowUsable_ = glGetError() == GL_NO_ERROR && clipControl && alphaBits >= 8 && depthBits >= 24 && stencilBits >= 8;
  if (!makeBackBuffer(width, height)) {
    if (error) *error = "cannot create the back buffer";
    return false;
  }
  chooseTarget();
  return true;
}

GlDevice::~GlDevice() {
  if (link_) link_->device = nullptr;  // textures that outlive the device just delete themselves
  releaseBackBuffer();
  for (int i = 0; i < programCount_; ++i) glDeleteProgram(programs_[i]);
  if (scaleProgram_) glDeleteProgram(scaleProgram_);
  if (tableProgram_) glDeleteProgram(tableProgram_);
  // GL ignores the name 0 in these deletes, so they need no test after an init() that failed
  // early.
  glDeleteVertexArrays(1, &vao_);
  glDeleteVertexArrays(1, &presentVao_);
  glDeleteBuffers(1, &streamBuffer_);
  glDeleteSamplers(1, &sampler_);
  glDeleteTextures(1, &gammaTable_);
}

bool GlDevice::makeBackBuffer(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;
  // Made whole once to learn what GL makes of it; a frame drawn into the window lets it go again (chooseTarget).
  bool ok = ensureBackBuffer(true);
  GLint depthBits = 0, stencilBits = 0;
  // Asks about the framebuffer ensureBackBuffer() left bound, which is fbo_ only while direct_ is
  // false; the window's framebuffer does not know these attachment names.
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                        &depthBits);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                        &stencilBits);
  // Recorded here so that depthStencilBits() can still answer after the back buffer has been let
  // go.
  depthStencil_ = {ok ? depthBits : 0, ok ? stencilBits : 0};
  glViewport(0, 0, width, height);
  dirtyTransforms_ = dirtyLighting_ = dirtyPixel_ = dirtyFixed_ = dirtySampler_ = dirtyFormat_ = dirtyTexture_ = true;
  return ok;
}

// With a colour-only buffer present, a call with depth false returns at once and leaves the
// bindings alone, while one with depth true adds just the renderbuffer.
bool GlDevice::ensureBackBuffer(bool depth) {
  const bool made = fbo_ == 0 || (depth && depthRb_ == 0);
  if (!made) return true;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenTextures(1, &colorTex_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    // Unit 0 now holds colorTex_, so the shadowed binding is stale. Without this a draw could skip
    // its own bind and sample the texture it is drawing into.
    boundTexture_ = -1;
    dirtyTexture_ = true;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  }
  if (depth && !depthRb_) {
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  }
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // The completeness check reads the bound framebuffer, so the frame's own target comes back only
  // after it.
  glBindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : fbo_);
  return ok;
}

void GlDevice::releaseBackBuffer() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colorTex_) glDeleteTextures(1, &colorTex_);
  if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  // ensureBackBuffer() goes by these zeros. The bound texture is forgotten too, since GL may hand
  // a deleted name out again for another texture.
  fbo_ = colorTex_ = depthRb_ = 0;
  boundTexture_ = -1;
  dirtyTexture_ = true;
}

Result GlDevice::reset(int width, int height) {
  if (status_ == DeviceStatus::Lost) return kDeviceLost;
  // A bad size is refused before anything is touched, so the current back buffer and state stay
  // usable.
  if (width <= 0 || height <= 0) return kFail;
  flush();
  // Must come before makeBackBuffer(), whose depth and stencil queries need the offscreen buffer
  // as the target.
  setTarget(false);
  shownDirect_ = false;
  releaseBackBuffer();
  state_ = DeviceState::defaults();
  if (!makeBackBuffer(width, height)) return kFail;
  chooseTarget();
  status_ = DeviceStatus::Ok;
  return kOk;
}

void GlDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  flush();
  // Clearing begins new contents, so readPixels() goes back to reading the current target rather
  // than a kept copy.
  shownDirect_ = false;
  GLbitfield bits = 0;
  if (flags & kClearTarget) {
    ColorValue c = argbToColor(argb);
    glClearColor(c.r, c.g, c.b, c.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & kClearZBuffer) {
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    // glClear obeys the depth mask, so with depth writes off the clear would do nothing. The
    // shadow follows, and dirtyFixed_ makes the next draw restore the recorded state.
    glDepthMask(GL_TRUE);
    depthMask_ = 1;
    dirtyFixed_ = true;
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  // Nothing draws with the stencil (only a fragment count reads it), so a depth clear takes the stencil with it:
  // the packed depth and stencil are then cleared whole, not depth alone around the stencil bits.
  const bool stencilToo = (flags & kClearZBuffer) && !counting_;
  if ((flags & 4) || stencilToo) {
    // A stencil cleared only along with depth goes to 0; the caller's value counts just when flag
    // 4 is given.
    glClearStencil(static_cast<GLint>((flags & 4) ? stencil : 0));
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  if (bits) glClear(bits);
}

void gl::flipRows(std::vector<uint8_t>* data, size_t row, int rows) {
  // Swaps pairs from the outside in: of 5 rows, 0 trades with 4 and 1 with 3, while row 2 stays.
  // Data must hold at least row x rows bytes.
  for (int y = 0; y < rows / 2; ++y)
    std::swap_ranges(data->begin() + y * row, data->begin() + (y + 1) * row, data->begin() + (rows - 1 - y) * row);
}

void GlDevice::finish() {
  flush();
  glFinish();
}

bool GlDevice::readPixels(std::vector<uint8_t>* rgba) {
  flush();
  if (shownDirect_ && !frameKept_) return false;
  rgba->resize(size_t(width_) * height_ * 4);
  // The window is read only before its frame is presented; afterwards the copy kept in fbo_ is the
  // source.
  const bool window = direct_ && !shownDirect_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, window ? 0 : fbo_);
  if (window) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
  // Only the read binding was moved, so only that one is put back.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, direct_ ? 0 : fbo_);
  // The back buffer's rows are stored top first already (see the vertex shader); the window's bottom first.
  if (window) flipRows(rgba, size_t(width_) * 4, height_);
  return glGetError() == GL_NO_ERROR;
}

}  // namespace floeplay::gfx
