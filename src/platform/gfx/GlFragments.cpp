// Fragment counting for a report on one frame: each submission is drawn twice, first with nothing written but the
// stencil, which counts every fragment its primitives cover whatever the depth test would say, then as itself;
// an occlusion query counts each.
#include "platform/gfx/GlDeviceParts.h"

namespace floeplay::gfx {

using namespace gl;

void GlDevice::beginFragmentCount() {
  flush();
  if (!queries_[0]) glGenQueries(2, queries_);
  counted_.clear();
  batchingBeforeCount_ = batching_;
  batching_ = false;  // one submission per draw, so each is counted with its own state
  counting_ = true;
  // Counted frames are drawn into the back buffer, whose stencil can be read after present.
  setTarget(false);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
}

void GlDevice::beginCountedDraw() {
  DrawFragments d;
  d.texture = state_.texture[0];
  d.screen = (state_.fvf & kFvfXyzRhw) != 0;
  d.blended = blend_ == 1;
  counted_.push_back(d);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, 0xFF);
  glStencilOp(GL_INCR, GL_INCR, GL_INCR);
  glBeginQuery(GL_SAMPLES_PASSED, queries_[0]);
}

void GlDevice::endCountedDraw() {
  // Back to what the state shadow holds.
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(depthMask_ == 0 ? GL_FALSE : GL_TRUE);
  if (depthTest_ == 1) glEnable(GL_DEPTH_TEST);
}

void GlDevice::endFragmentCount(std::vector<DrawFragments>* draws, std::vector<uint8_t>* perPixel) {
  flush();
  counting_ = false;
  batching_ = batchingBeforeCount_;
  if (draws) *draws = counted_;
  counted_.clear();
  if (!perPixel) return;
  perPixel->assign(size_t(width_) * height_, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, perPixel->data());
}

const char* GlDevice::textureName(const Texture* t) {
  auto* g = dynamic_cast<const GlTexture*>(t);
  return g ? g->name() : "";
}

void GlDevice::nameTexture(Texture* texture, const char* name) {
  if (auto* g = dynamic_cast<GlTexture*>(texture)) g->setName(name);
}

}  // namespace floeplay::gfx
