// Fragment counting for a report on one frame: each submission is drawn twice, first with nothing written but the
// stencil, which counts every fragment its primitives cover whatever the depth test would say, then as itself with
// the stencil counting what it draws; an occlusion query counts each. The stencil is read back after each pass:
// the first gives the fragments of each pixel, the second what each pixel shows so far, to tell at the end which
// of the drawn fragments are still seen.
#include <algorithm>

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
  const size_t pixels = size_t(width_) * height_;
  producedPerPixel_.assign(pixels, 0);
  stencilRead_.resize(pixels);
  seenHead_.assign(pixels, -1);
  seen_.clear();
}

namespace {
// The stencil of the whole back buffer, one byte a pixel, top row first (as the back buffer is stored).
void readStencil(GLuint fbo, int width, int height, uint8_t* out) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, out);
}
void countIntoStencil() {
  glStencilMask(0xFF);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);  // what fails the depth test is not counted
}
}  // namespace

void GlDevice::beginCountedDraw() {
  DrawFragments d;
  d.texture = state_.texture[0];
  d.screen = (state_.fvf & kFvfXyzRhw) != 0;
  d.blended = blend_ == 1;
  counted_.push_back(d);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  countIntoStencil();
  glBeginQuery(GL_SAMPLES_PASSED, queries_[0]);
}

void GlDevice::countDrawnFragments() {
  glEndQuery(GL_SAMPLES_PASSED);
  readStencil(fbo_, width_, height_, stencilRead_.data());
  for (size_t i = 0; i < stencilRead_.size(); ++i)
    producedPerPixel_[i] = uint8_t(std::min(255, producedPerPixel_[i] + stencilRead_[i]));
  // Back to what the state shadow holds, for the draw itself.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(depthMask_ == 0 ? GL_FALSE : GL_TRUE);
  if (depthTest_ == 1) glEnable(GL_DEPTH_TEST);
  countIntoStencil();
  glBeginQuery(GL_SAMPLES_PASSED, queries_[1]);
}

void GlDevice::endCountedDraw() {
  glEndQuery(GL_SAMPLES_PASSED);
  glDisable(GL_STENCIL_TEST);
  DrawFragments& d = counted_.back();
  GLuint64 produced = 0, passed = 0;
  glGetQueryObjectui64v(queries_[0], GL_QUERY_RESULT, &produced);
  glGetQueryObjectui64v(queries_[1], GL_QUERY_RESULT, &passed);
  d.produced = produced;
  d.passed = passed;
  // An unblended fragment hides whatever the pixel showed; a blended one lets it through.
  readStencil(fbo_, width_, height_, stencilRead_.data());
  const int32_t draw = static_cast<int32_t>(counted_.size() - 1);
  for (size_t i = 0; i < stencilRead_.size(); ++i) {
    if (!stencilRead_[i]) continue;
    const int32_t under = d.blended ? seenHead_[i] : -1;
    seenHead_[i] = static_cast<int32_t>(seen_.size());
    seen_.push_back({draw, under, d.blended ? stencilRead_[i] : 1u});
  }
}

void GlDevice::endFragmentCount(std::vector<DrawFragments>* draws, std::vector<uint8_t>* perPixel) {
  flush();
  counting_ = false;
  batching_ = batchingBeforeCount_;
  for (int32_t head : seenHead_)
    for (int32_t k = head; k >= 0; k = seen_[size_t(k)].next)
      counted_[size_t(seen_[size_t(k)].draw)].survived += seen_[size_t(k)].count;
  if (draws) *draws = counted_;
  counted_.clear();
  if (perPixel) *perPixel = producedPerPixel_;
  producedPerPixel_ = {};
  stencilRead_ = {};
  seenHead_ = {};
  seen_ = {};
}

const char* GlDevice::textureName(const Texture* t) {
  auto* g = dynamic_cast<const GlTexture*>(t);
  return g ? g->name() : "";
}

void GlDevice::nameTexture(Texture* texture, const char* name) {
  if (auto* g = dynamic_cast<GlTexture*>(texture)) g->setName(name);
}

}  // namespace floeplay::gfx
