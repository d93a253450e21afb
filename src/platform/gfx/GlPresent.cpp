// The present pass: the back buffer into the window's drawable, letterboxed, through the gamma ramp, which the
// device always applies itself (never the display's).
#include <algorithm>
#include <cmath>

#include "platform/gfx/GlDeviceParts.h"
#include "platform/gfx/GlPrograms.h"
#include "platform/window/Window.h"

namespace floeplay::gfx {

using namespace gl;

namespace {

// The present pass through a ramp that is not the identity: the back buffer drawn into the window (scaled where the
// sizes differ), each value rounded back to its 8 bits and passed through the ramp.
constexpr const char* kPresentVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vUv = vec2(p.x, 1.0 - p.y);  // the back buffer's first row is the top of the screen
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
// A straight ramp, entry i = i x level: the output is round(i x level / 255), worked in integers, so it is exact.
constexpr const char* kPresentScaleFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform int uLevel;
void main() {
  ivec3 i = ivec3(texture(uScene, vUv).rgb * 255.0 + 0.5);
  fragColor = vec4(vec3(min((i * uLevel + 127) / 255, ivec3(255))) / 255.0, 1.0);
}
)";
// Any other ramp: its 8-bit outputs in a 256 x 1 table.
constexpr const char* kPresentTableFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform sampler2D uTable;
void main() {
  ivec3 i = ivec3(texture(uScene, vUv).rgb * 255.0 + 0.5);
  fragColor = vec4(texelFetch(uTable, ivec2(i.r, 0), 0).r, texelFetch(uTable, ivec2(i.g, 0), 0).g,
                   texelFetch(uTable, ivec2(i.b, 0), 0).b, 1.0);
}
)";

}  // namespace

PresentRect letterbox(int bw, int bh, int dw, int dh) {
  PresentRect r;
  if (bw <= 0 || bh <= 0 || dw <= 0 || dh <= 0) return r;
  // Keep the back buffer's aspect: bars left and right or above and below.
  double s = std::min(double(dw) / bw, double(dh) / bh);
  r.width = std::clamp(int(std::lround(bw * s)), 1, dw);
  r.height = std::clamp(int(std::lround(bh * s)), 1, dh);
  r.x = (dw - r.width) / 2;
  r.y = (dh - r.height) / 2;
  return r;
}

bool GlDevice::initPresent(std::string*) {
  // The programs wait for the first present through a ramp that is not the identity: at full brightness (the
  // default) they are never needed.
  glGenVertexArrays(1, &presentVao_);

  // The ramp's table (read only by texelFetch); the identity until told otherwise.
  glGenTextures(1, &gammaTable_);
  glBindTexture(GL_TEXTURE_2D, gammaTable_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  uint8_t identity[256 * 4];
  for (int i = 0; i < 256; ++i)
    identity[i * 4] = identity[i * 4 + 1] = identity[i * 4 + 2] = identity[i * 4 + 3] = uint8_t(i);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, identity);
  return true;
}

bool GlDevice::makePresentPrograms() {
  if (tableProgram_) return true;
  if (presentFailed_) return false;
  scaleProgram_ = link(kPresentVertex, kPresentScaleFragment, nullptr);
  tableProgram_ = scaleProgram_ ? link(kPresentVertex, kPresentTableFragment, nullptr) : 0;
  glReleaseShaderCompiler();
  if (!tableProgram_) {
    if (scaleProgram_) glDeleteProgram(scaleProgram_);
    scaleProgram_ = 0;
    presentFailed_ = true;
    return false;
  }
  glUseProgram(scaleProgram_);
  glUniform1i(glGetUniformLocation(scaleProgram_, "uScene"), 0);
  scaleLevelLoc_ = glGetUniformLocation(scaleProgram_, "uLevel");
  glUseProgram(tableProgram_);
  glUniform1i(glGetUniformLocation(tableProgram_, "uScene"), 0);
  glUniform1i(glGetUniformLocation(tableProgram_, "uTable"), 1);
  return true;
}
void GlDevice::presentPass(uint32_t target, int dw, int dh) {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  glDisable(GL_SCISSOR_TEST);
  const PresentRect r = letterbox(width_, height_, dw, dh);
  programPassRan_ = false;
  // Black bars only where the picture leaves some; a picture that fills the drawable needs no clear.
  if (r.width < dw || r.height < dh) {
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (r.width <= 0) return;
  const bool sameSize = r.width == width_ && r.height == height_;
  // Without the programs (they would not link) the picture is still shown, as drawn.
  if (gammaPass_ == GammaPass::Copy || !makePresentPrograms()) {
    // The back buffer is stored top row first, the window bottom row first: the blit turns it over.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, width_, height_, r.x, r.y + r.height, r.x + r.width, r.y, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    return;
  }
  programPassRan_ = true;
  if (direct_) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);  // the pass's quad is in GL's own terms
  glViewport(r.x, r.y, r.width, r.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (gammaPass_ == GammaPass::Scale) {
    glUseProgram(scaleProgram_);
    glUniform1i(scaleLevelLoc_, gammaLevel_);
  } else {
    glUseProgram(tableProgram_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gammaTable_);
    glActiveTexture(GL_TEXTURE0);
  }
  glBindVertexArray(presentVao_);
  glBindTexture(GL_TEXTURE_2D, colorTex_);
  glBindSampler(0, 0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GlDevice::chooseTarget() {
  int dw = 0, dh = 0;
  window_.drawableSize(&dw, &dh);
  setTarget(windowUsable_ && gammaPass_ == GammaPass::Copy && !counting_ && dw == width_ && dh == height_);
  // Drawn into the window, the back buffer is needed again only to keep a frame or to pass one through the
  // present pass: it goes until then, unless it holds the frame shown last.
  if (direct_ && !(shownDirect_ && frameKept_)) releaseBackBuffer();
}

void GlDevice::setTarget(bool window) {
  if (window == direct_) return;
  if (!window) ensureBackBuffer(true);
  glBindFramebuffer(GL_FRAMEBUFFER, window ? 0 : fbo_);
  direct_ = window;
  // The window is stored bottom row first, the back buffer top row first (see the vertex shader). An upper-left
  // origin turns the window's y over in GL itself, with the facing and the rasteriser's edge rule, so the pixels
  // drawn are the back buffer's exactly.
  glClipControl(window ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

void GlDevice::copyWindowToBackBuffer() {
  ensureBackBuffer(false);  // the colour is all a copy needs
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  glBlitFramebuffer(0, 0, width_, height_, 0, height_, width_, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void GlDevice::resumeDrawing() {
  glBindFramebuffer(GL_FRAMEBUFFER, direct_ ? 0 : fbo_);
  if (!programPassRan_) return;  // a blit changes no other state
  if (direct_) glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  glViewport(0, 0, width_, height_);
  glUseProgram(program_);
  glBindVertexArray(vao_);
  glBindSampler(0, sampler_);
  forgetFixedStates();
  dirtyFixed_ = dirtyTexture_ = dirtyFormat_ = true;
}

void GlDevice::present() {
  flush();
  int dw = 0, dh = 0;
  window_.drawableSize(&dw, &dh);
  dw = std::max(dw, 0);
  dh = std::max(dh, 0);
  if (shownDirect_) {
    // Nothing drawn since the last frame, which was drawn into the window and is gone from its back buffer: it is
    // shown again from its copy when it was kept, else from the window's front buffer.
    if (frameKept_) {
      presentPass(0, dw, dh);
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glReadBuffer(GL_FRONT);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glBlitFramebuffer(0, 0, dw, dh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glReadBuffer(GL_BACK);
    }
  } else if (direct_) {
    // Drawn into the window: kept when asked, and passed through the present pass after all when the ramp or the
    // drawable's size changed during the frame.
    shownDirect_ = true;
    const bool asIs = gammaPass_ == GammaPass::Copy && dw == width_ && dh == height_;
    frameKept_ = keepNext_ || !asIs;
    if (frameKept_) copyWindowToBackBuffer();
    if (!asIs) presentPass(0, dw, dh);
  } else {
    presentPass(0, dw, dh);
  }
  keepNext_ = false;
  window_.swap();
  resumeDrawing();
  chooseTarget();
}

bool GlDevice::readPresented(int dw, int dh, std::vector<uint8_t>* rgba) {
  if (dw <= 0 || dh <= 0) return false;
  flush();
  if (shownDirect_ && !frameKept_) return false;
  if (direct_ && !shownDirect_) copyWindowToBackBuffer();
  GLuint fb = 0, tex = 0;
  glGenFramebuffers(1, &fb);
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, dw, dh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (ok) {
    presentPass(fb, dw, dh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    size_t row = size_t(dw) * 4;
    rgba->resize(row * dh);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, dw, dh, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    // The window's rows run bottom up; hand them back top first.
    flipRows(rgba, row, dh);
  }
  glDeleteFramebuffers(1, &fb);
  glDeleteTextures(1, &tex);
  resumeDrawing();
  return ok && glGetError() == GL_NO_ERROR;
}

void GlDevice::setGammaRamp(const GammaRamp& ramp) {
  flush();
  uint8_t table[256 * 4];
  bool identity = true, straight = true;
  const uint16_t* channels[3] = {ramp.red, ramp.green, ramp.blue};
  const unsigned level = ramp.red[1];
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      const uint16_t v = channels[c][i];
      table[i * 4 + c] = rampOutput(v);
      identity = identity && table[i * 4 + c] == i;
      straight = straight && level <= 255 && v == i * level;
    }
    table[i * 4 + 3] = 255;
  }
  gammaPass_ = identity ? GammaPass::Copy : straight ? GammaPass::Scale : GammaPass::Table;
  gammaLevel_ = static_cast<int>(level);
  glBindTexture(GL_TEXTURE_2D, gammaTable_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, table);
  boundTexture_ = -1;
  dirtyTexture_ = true;
}

}  // namespace floeplay::gfx
