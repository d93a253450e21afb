// The state shadow: every state the device is given is recorded, and what the shader or GL holds is shadowed, so
// that a call that sets what is already there costs nothing; what changed is marked dirty by kind and brought up
// to date by prepareDraw, just before a draw that needs it (transforms and lights wait for a draw that reads them).
#include <cmath>

#include "platform/gfx/GlDeviceParts.h"
#include "platform/gfx/GlPrograms.h"

namespace floeplay::gfx {
namespace gl {

// A value without a case becomes GL_ONE, so applyFixedStates can hand the result to GL without
// checking it.
GLenum blendFactor(uint32_t b) {
  switch (b) {
    case kBlendZero:
      return GL_ZERO;
    case kBlendOne:
      return GL_ONE;
    case kBlendSrcColor:
      return GL_SRC_COLOR;
    case kBlendInvSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha:
      return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha:
      return GL_DST_ALPHA;
    case kBlendInvDestAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor:
      return GL_DST_COLOR;
    case kBlendInvDestColor:
      return GL_ONE_MINUS_DST_COLOR;
    case 11:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return GL_ONE;
  }
}

// A value without a case compares as GL_ALWAYS, so an unknown depth function lets every fragment
// through instead of raising a GL error.
GLenum compareFunc(uint32_t c) {
  switch (c) {
    case kCmpNever:
      return GL_NEVER;
    case kCmpLess:
      return GL_LESS;
    case kCmpEqual:
      return GL_EQUAL;
    case kCmpLessEqual:
      return GL_LEQUAL;
    case kCmpGreater:
      return GL_GREATER;
    case kCmpNotEqual:
      return GL_NOTEQUAL;
    case kCmpGreaterEqual:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

GLenum primitiveMode(Primitive p) {
  switch (p) {
    case Primitive::PointList:
      return GL_POINTS;
    case Primitive::LineList:
      return GL_LINES;
    case Primitive::LineStrip:
      return GL_LINE_STRIP;
    case Primitive::TriangleList:
      return GL_TRIANGLES;
    case Primitive::TriangleStrip:
      return GL_TRIANGLE_STRIP;
    case Primitive::TriangleFan:
      return GL_TRIANGLE_FAN;
  }
  // Reached only by a value cast into Primitive that matches none of its names; it is then treated
  // as a triangle list.
  return GL_TRIANGLES;
}

// Any mode other than mirror or clamp repeats. uploadSampler calls this once for U and once for V,
// so the two directions may differ.
GLint wrapMode(uint32_t a) {
  switch (a) {
    case kAddressMirror:
      return GL_MIRRORED_REPEAT;
    case kAddressClamp:
      return GL_CLAMP_TO_EDGE;
    default:
      return GL_REPEAT;
  }
}

}  // namespace gl

using namespace gl;

// When the recorder returns false nothing is marked, and the matrices already uploaded stay in
// use. World and projection changes leave the lights alone, because uploadLighting reads only the
// view matrix.
void GlDevice::setTransform(Transform which, const Matrix4& m) {
  if (!state_.setTransform(which, m)) return;
  dirtyTransforms_ = true;
  if (which == Transform::View) dirtyLighting_ = true;  // lights are uploaded in view space
}

void GlDevice::setRenderState(RenderState s, uint32_t value) {
  // The range check must stay ahead of the get, so that an index past the end is never looked up.
  if (static_cast<uint32_t>(s) >= static_cast<uint32_t>(kRenderStateCount) || state_.get(s) == value) return;
  state_.setRenderState(s, value);
  switch (s) {
    case RenderState::Lighting:
    case RenderState::Ambient:
    case RenderState::ColorVertex:
    case RenderState::DiffuseMaterialSource:
    case RenderState::AmbientMaterialSource:
      // These states are read only by uploadLighting, so changing one does not resend the pixel
      // uniforms.
      dirtyLighting_ = true;
      break;
    case RenderState::FogEnable:
    case RenderState::FogTableMode:
    case RenderState::FogVertexMode:
    case RenderState::RangeFogEnable:
    case RenderState::FogStart:
    case RenderState::FogEnd:
      // Fog is sent from two places: uploadLighting sends the vertex fog mode, the range flag and
      // the start and end, and uploadPixelStates sends the fog switch, the table mode and its own
      // copy of start and end. Marking only one would leave the other with old values.
      dirtyLighting_ = dirtyPixel_ = true;
      break;
    case RenderState::ZEnable:
    case RenderState::ZWriteEnable:
    case RenderState::ZFunc:
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
    case RenderState::AlphaBlendEnable:
    case RenderState::CullMode:
      // These are GL's own states, not uniforms. applyFixedStates compares each with what GL was
      // last given, so marking them all together costs only comparisons.
      dirtyFixed_ = true;
      break;
    default:
      // Shade mode, alpha test and fog colour land here, as does any state without a case of its
      // own; for one that no upload reads, the cost is a needless pass through uploadPixelStates.
      dirtyPixel_ = true;
      break;
  }
}

void GlDevice::setTextureStageState(int stage, StageState s, uint32_t value) {
  if (stage != 0) {
    // Stage 1 is drawn with only as a layer over stage 0, sampled as stage 0 is: its operations and coordinate set
    // choose the program, its filters and addressing are kept but not read.
    if (stage >= kTextureStages || static_cast<uint32_t>(s) >= static_cast<uint32_t>(kStageStateCount) ||
        state_.get(stage, s) == value || !state_.setStageState(stage, s, value))
      return;
    // The pixel mark also makes prepareDraw call useProgram, which is how a change on stage 1 can
    // lead to another program.
    if (s == StageState::ColorOp || s == StageState::AlphaOp || s == StageState::TexCoordIndex) dirtyPixel_ = true;
    return;
  }
  if (static_cast<uint32_t>(s) >= static_cast<uint32_t>(kStageStateCount) || state_.get(0, s) == value) return;
  state_.setStageState(0, s, value);
  switch (s) {
    case StageState::AddressU:
    case StageState::AddressV:
    case StageState::MagFilter:
    case StageState::MinFilter:
    case StageState::MipFilter:
      // Filters and addressing live in the sampler object, so changing them neither calls
      // useProgram nor resends uniforms.
      dirtySampler_ = true;
      break;
    default:
      dirtyPixel_ = true;
      break;
  }
}

// Textures are compared by address, not by content. The mark covers both stages, and prepareDraw
// then looks at the program again as well as the bindings.
void GlDevice::setTexture(int stage, const Texture* texture) {
  if (stage < 0 || stage >= kTextureStages || state_.texture[stage] == texture) return;
  state_.setTexture(stage, texture);
  dirtyTexture_ = true;
}

void GlDevice::setMaterial(const Material& material) {
  if (state_.material == material) return;
  state_.material = material;
  dirtyLighting_ = true;
}

void GlDevice::setLight(int index, const Light& light) {
  if (state_.setLight(index, light)) dirtyLighting_ = true;
}

void GlDevice::lightEnable(int index, bool on) {
  if (state_.enableLight(index, on)) dirtyLighting_ = true;
}

void GlDevice::setVertexFormat(uint32_t fvf) {
  if (state_.fvf == fvf) return;
  state_.fvf = fvf;
  dirtyFormat_ = true;
}

// The shadow holds 1, 0 or -1 for unknown; -1 equals neither answer, so the next call after
// forgetFixedStates reaches GL whatever is asked. flush() comes before the switch, so that draws
// still held back go out under the old state.
void GlDevice::setEnabled(uint32_t cap, int* known, bool on) {
  if (*known == int(on)) return;
  flush();
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
  *known = on;
}

// No GL enum, flag or texture name kept here is -1, so each comparison fails once and the state is
// sent again. This marks nothing dirty: prepareDraw resends only under dirtyFixed_, dirtyFormat_
// (for the depth clamp) and dirtyTexture_, so a caller that needs the states back must see that
// those are set.
void GlDevice::forgetFixedStates() {
  depthTest_ = depthFunc_ = depthMask_ = blend_ = srcBlend_ = destBlend_ = -1;
  cull_ = frontFace_ = depthClamp_ = -1;
  boundTexture_ = boundTexture1_ = -1;
}

void GlDevice::applyFixedStates() {
  bool depth = state_.get(RenderState::ZEnable) != 0;
  setEnabled(GL_DEPTH_TEST, &depthTest_, depth);
  // The function is left alone while the test is off. Turning ZEnable on marks the fixed states
  // dirty, so a function changed in the meantime is caught up here before it matters.
  if (depth) {
    int f = static_cast<int>(compareFunc(state_.get(RenderState::ZFunc)));
    if (depthFunc_ != f) {
      flush();
      glDepthFunc(static_cast<GLenum>(f));
      depthFunc_ = f;
    }
  }
  int mask = state_.get(RenderState::ZWriteEnable) ? 1 : 0;
  if (depthMask_ != mask) {
    flush();
    glDepthMask(mask ? GL_TRUE : GL_FALSE);
    depthMask_ = mask;
  }
  bool blend = state_.get(RenderState::AlphaBlendEnable) != 0;
  setEnabled(GL_BLEND, &blend_, blend);
  // As with the depth function, factors set while blending is off wait until it is turned on.
  if (blend) {
    int src = static_cast<int>(blendFactor(state_.get(RenderState::SrcBlend)));
    int dest = static_cast<int>(blendFactor(state_.get(RenderState::DestBlend)));
    const bool layered = layeredProgram();
    if (layered) {
      src = layerBlendFactor(src);
      dest = layerBlendFactor(dest);
    }
    // The shadow keeps the factors after layerBlendFactor has changed them, so what is compared is
    // what GL was given, not what the caller set.
    if (srcBlend_ != src || destBlend_ != dest) {
      flush();
      // The layering program's colour is already multiplied by its alpha, and its alpha is added
      // at full weight. With one minus source alpha as the destination factor, an alpha of 0.25
      // over 0.5 gives 0.25 + 0.5 * 0.75 = 0.625.
      if (layered)
        glBlendFuncSeparate(static_cast<GLenum>(src), static_cast<GLenum>(dest), GL_ONE, static_cast<GLenum>(dest));
      else
        glBlendFunc(static_cast<GLenum>(src), static_cast<GLenum>(dest));
      srcBlend_ = src;
      destBlend_ = dest;
    }
  }
  // The classic pipeline judges winding on screen with y down. Our back buffer is stored top row first, so GL's
  // window y is the screen's y, and GL's arithmetic calls a triangle counter-clockwise when it is clockwise on the
  // screen: "cull counter-clockwise" keeps GL's counter-clockwise faces. The culled face is always GL's back.
  uint32_t cull = state_.get(RenderState::CullMode);
  setEnabled(GL_CULL_FACE, &cull_, cull != kCullNone);
  if (cull != kCullNone) {
    // The points (0,0), (1,0), (0,1) run clockwise on a screen with y down, but GL's signed area
    // for them is +0.5, counter-clockwise. Under "cull counter-clockwise" GL_CCW is the front, so
    // this triangle is kept.
    int front = static_cast<int>(cull == kCullClockwise ? GL_CW : GL_CCW);
    if (frontFace_ != front) {
      flush();
      glFrontFace(static_cast<GLenum>(front));
      frontFace_ = front;
    }
  }
}

void GlDevice::uploadTransforms() {
  // Vectors are rows multiplied from the left, so the world matrix comes first, then view, then
  // projection; swapping the operands would apply them in the wrong order.
  Matrix4 wv = matrixMultiply(state_.world, state_.view);
  Matrix4 wvp = matrixMultiply(wv, state_.projection);
  sendMatrix(*this, u_->worldViewProj, &wvp.m[0][0]);
  sendMatrix(*this, u_->worldView, &wv.m[0][0]);
  // Normals go through the inverse transpose of the world-view matrix (in row-vector terms n * (WV^-1)^T).
  Matrix4 inv;
  // A world-view matrix that flattens an axis has no inverse; the identity then passes normals
  // through unchanged, so the upload never depends on a failed result.
  if (!matrixInverse(wv, &inv)) inv = Matrix4::identity();
  // If the world-view matrix doubles x, the inverse holds 0.5 there and a normal's x is halved,
  // which keeps it square to the stretched surface. Its length changes on the way.
  float n[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) n[r * 3 + c] = inv.m[c][r];  // row-vector matrix (inv^T), laid out by rows
  sendMatrix(*this, u_->normalMatrix, n);
}

void GlDevice::uploadLighting() {
  Uniforms& u = *u_;
  GlDevice& d = *this;
  bool lighting = state_.get(RenderState::Lighting) != 0;
  send(d, u.lighting, lighting ? 1 : 0);
  // Vertex fog is worked out with the lighting.
  bool fog = state_.get(RenderState::FogEnable) && state_.get(RenderState::FogTableMode) == kFogNone;
  // Table fog wins over vertex fog: with any table mode set, 0 goes out here whatever
  // FogVertexMode says, so fog is not applied twice.
  send(d, u.vertexFog, fog ? static_cast<GLint>(state_.get(RenderState::FogVertexMode)) : 0);
  send(d, u.rangeFog, state_.get(RenderState::RangeFogEnable) ? 1 : 0);
  // The fog values go out before the unlit return below, because unlit vertices can be fogged too.
  send(d, u.fogParams, state_.getF(RenderState::FogStart), state_.getF(RenderState::FogEnd), 1.0f);
  // Clearing the dirty mark after this early return loses nothing: turning Lighting on marks it
  // again, and the material and lights are then sent in full.
  if (!lighting) return;  // nothing below is read unlit

  send(d, u.colorVertex, state_.get(RenderState::ColorVertex) ? 1 : 0);
  send(d, u.diffuseSource, static_cast<GLint>(state_.get(RenderState::DiffuseMaterialSource)));
  send(d, u.ambientSource, static_cast<GLint>(state_.get(RenderState::AmbientMaterialSource)));
  const Material& m = state_.material;
  send(d, u.matDiffuse, m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
  send(d, u.matAmbient, m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
  send(d, u.matEmissive, m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
  ColorValue amb = argbToColor(state_.get(RenderState::Ambient));
  send(d, u.globalAmbient, amb.r, amb.g, amb.b);

  // The enabled lights, packed, with position and direction taken into view space.
  float diffuse[kMaxLights * 4], ambient[kMaxLights * 4], pos[kMaxLights * 4], dir[kMaxLights * 4], att[kMaxLights * 4],
      cone[kMaxLights * 2];
  // Counts the slots filled, not the light's index: with lights 0 and 3 enabled, light 3 goes to
  // slot 1 and the count is 2, so the arrays have no gaps.
  int count = 0;
  const Matrix4& v = state_.view;
  for (int i = 0; i < kMaxLights; ++i) {
    if (!state_.lightEnabled[i]) continue;
    const Light& l = state_.lights[i];
    float* dd = diffuse + count * 4;
    dd[0] = l.diffuse.r, dd[1] = l.diffuse.g, dd[2] = l.diffuse.b, dd[3] = l.diffuse.a;
    float* a = ambient + count * 4;
    a[0] = l.ambient.r, a[1] = l.ambient.g, a[2] = l.ambient.b, a[3] = l.ambient.a;
    float* p = pos + count * 4;
    const Float3& lp = l.position;
    // A position is a point, so the view's translation row is added; the direction below leaves it
    // out, since moving the camera does not turn a light. The fourth components carry the range
    // and the light type.
    for (int c = 0; c < 3; ++c) p[c] = lp.x * v.m[0][c] + lp.y * v.m[1][c] + lp.z * v.m[2][c] + v.m[3][c];
    p[3] = l.range;
    float* q = dir + count * 4;
    const Float3& ld = l.direction;
    for (int c = 0; c < 3; ++c) q[c] = ld.x * v.m[0][c] + ld.y * v.m[1][c] + ld.z * v.m[2][c];
    q[3] = static_cast<float>(l.type);
    float* t = att + count * 4;
    t[0] = l.attenuation0, t[1] = l.attenuation1, t[2] = l.attenuation2, t[3] = l.falloff;
    // The cone angles are full angles in radians, so they are halved before the cosine: a theta of
    // 1.5708 (90 degrees) gives cos(0.7854), about 0.707. A wider cone gives a smaller number.
    cone[count * 2] = std::cos(l.theta * 0.5f);
    cone[count * 2 + 1] = std::cos(l.phi * 0.5f);
    ++count;
  }
  // The count is sent even when it is 0, otherwise lights from an earlier draw would stay on. The
  // arrays are filled only up to count, so no more than that may be sent.
  send(d, u.lightCount, count);
  if (count) {
    sendVec4s(d, u.lightDiffuse, diffuse, count);
    sendVec4s(d, u.lightAmbient, ambient, count);
    sendVec4s(d, u.lightPos, pos, count);
    sendVec4s(d, u.lightDir, dir, count);
    sendVec4s(d, u.lightAtt, att, count);
    sendVec2s(d, u.lightCone, cone, count);
  }
}

void GlDevice::uploadPixelStates() {
  Uniforms& u = *u_;
  GlDevice& d = *this;
  send(d, u.flat, state_.get(RenderState::ShadeMode) == kShadeFlat ? 1 : 0);
  send(d, u.colorStage, static_cast<GLint>(state_.get(0, StageState::ColorOp)),
       static_cast<GLint>(state_.get(0, StageState::ColorArg1)),
       static_cast<GLint>(state_.get(0, StageState::ColorArg2)));
  send(d, u.alphaStage, static_cast<GLint>(state_.get(0, StageState::AlphaOp)),
       static_cast<GLint>(state_.get(0, StageState::AlphaArg1)),
       static_cast<GLint>(state_.get(0, StageState::AlphaArg2)));
  bool test = state_.get(RenderState::AlphaTestEnable) != 0;
  // 0 means no alpha test, so switching the test off needs no change to the recorded function.
  send(d, u.alphaFunc, test ? static_cast<GLint>(state_.get(RenderState::AlphaFunc)) : 0);
  // Only the low byte counts, and it is sent on the 0 to 255 scale, not as a fraction: 0x180
  // becomes 128.0.
  send(d, u.alphaRef, static_cast<float>(state_.get(RenderState::AlphaRef) & 255));
  bool fogOn = state_.get(RenderState::FogEnable) != 0;
  send(d, u.fogOn, fogOn ? 1 : 0);
  send(d, u.tableFog, static_cast<GLint>(state_.get(RenderState::FogTableMode)));
  send(d, u.tableFogParams, state_.getF(RenderState::FogStart), state_.getF(RenderState::FogEnd), 1.0f);
  ColorValue fc = argbToColor(state_.get(RenderState::FogColor));
  send(d, u.fogColor, fc.r, fc.g, fc.b);
}

void GlDevice::uploadSampler() {
  uint32_t minF = state_.get(0, StageState::MinFilter), mip = state_.get(0, StageState::MipFilter);
  bool linear = minF == kFilterLinear;
  GLint min = linear ? GL_LINEAR : GL_NEAREST;
  // GL's names give the filter within a level first and the one between levels second: linear with
  // a point mip filter is GL_LINEAR_MIPMAP_NEAREST. Any other mip filter leaves the plain value,
  // which reads only the base level.
  if (mip == kFilterPoint) min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mip == kFilterLinear) min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  const GLint want[4] = {min, state_.get(0, StageState::MagFilter) == kFilterLinear ? GL_LINEAR : GL_NEAREST,
                         wrapMode(state_.get(0, StageState::AddressU)), wrapMode(state_.get(0, StageState::AddressV))};
  const GLenum names[4] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
  for (int i = 0; i < 4; ++i) {
    if (samplerParams_[i] == want[i]) continue;
    flush();
    glSamplerParameteri(sampler_, names[i], want[i]);
    samplerParams_[i] = want[i];
  }
}

void GlDevice::bindTexture(uint32_t id) {
  // The shadow is compared as 64 bits so that -1, unknown, cannot equal any 32-bit texture name. 0
  // is a real value here and means no texture is bound.
  if (boundTexture_ == int64_t{id}) return;
  flush();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, id);
  boundTexture_ = id;
}

void GlDevice::bindTexture1(uint32_t id) {
  if (boundTexture1_ == int64_t{id}) return;
  flush();
  glActiveTexture(GL_TEXTURE0 + kStage1Unit);
  glBindTexture(GL_TEXTURE_2D, id);
  // Unit 0 must be active again afterwards: createTexture binds its new texture without choosing a
  // unit, and would otherwise replace the one on stage 1.
  glActiveTexture(GL_TEXTURE0);
  boundTexture1_ = id;
}

// The buffer to read from must already be bound to GL_ARRAY_BUFFER, because each pointer call
// records the buffer bound at that moment and the offsets count from its start.
void GlDevice::bindAttributes(uint32_t fvf, uint32_t stride) {
  Layout l = layoutOf(fvf);
  glEnableVertexAttribArray(kAttrPosition);
  glVertexAttribPointer(kAttrPosition, l.positionSize, GL_FLOAT, GL_FALSE, stride, nullptr);
  auto at = [](int off) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(off)); };
  if (l.normal >= 0) {
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, at(l.normal));
  } else {
    // With the array off, GL feeds every vertex the constant set next, so a format without normals
    // gives zeros instead of reading through an old pointer.
    glDisableVertexAttribArray(kAttrNormal);
    glVertexAttrib3f(kAttrNormal, 0, 0, 0);
  }
  if (l.color >= 0) {
    // ARGB in a little-endian word is B, G, R, A in memory.
    glEnableVertexAttribArray(kAttrColor);
    // The word 0xFF804020 lies in memory as 20 40 80 FF; GL_BGRA reads it as red 0x80, green 0x40,
    // blue 0x20, and normalising makes that about 0.50, 0.25, 0.13 with alpha 1.
    glVertexAttribPointer(kAttrColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(l.color));
  } else {
    glDisableVertexAttribArray(kAttrColor);
    // White stands in for a missing colour, so multiplying by it leaves a texture as it is.
    glVertexAttrib4f(kAttrColor, 1, 1, 1, 1);
  }
  if (l.tex >= 0) {
    glEnableVertexAttribArray(kAttrTex);
    glVertexAttribPointer(kAttrTex, 2, GL_FLOAT, GL_FALSE, stride, at(l.tex));
  } else {
    glDisableVertexAttribArray(kAttrTex);
    glVertexAttrib2f(kAttrTex, 0, 0);
  }
  if (l.tex2 >= 0) {
    glEnableVertexAttribArray(kAttrTex2);
    glVertexAttribPointer(kAttrTex2, 2, GL_FLOAT, GL_FALSE, stride, at(l.tex2));
  } else {
    glDisableVertexAttribArray(kAttrTex2);
    glVertexAttrib2f(kAttrTex2, 0, 0);
  }
}

void GlDevice::bindStreamAttributes(uint32_t fvf, uint32_t stride) {
  // This tracks where the attribute pointers read from, not what is bound to GL_ARRAY_BUFFER:
  // locking a vertex buffer changes that binding, but the pointers keep the buffer they were set
  // with. All three values must match, since the stride and the format also shape the pointers.
  if (boundArrayBuffer_ == kStreamSerial && boundStride_ == stride && boundFvf_ == fvf) return;
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
  bindAttributes(fvf, stride);
  boundArrayBuffer_ = kStreamSerial;
  boundStride_ = stride;
  boundFvf_ = fvf;
}

bool GlDevice::prepareDraw(uint32_t stride) {
  uint32_t fvf = state_.fvf;
  // Both refusals come before any dirty mark is cleared, so a rejected draw leaves all pending
  // changes for the next one.
  if (vertexStride(fvf) == 0 && (fvf & (kFvfXyz | kFvfXyzRhw)) == 0) return false;
  // A stride larger than the layout is fine and the extra bytes are skipped; a smaller one would
  // make neighbouring vertices overlap.
  if (stride < static_cast<uint32_t>(layoutOf(fvf).size)) return false;
  shownDirect_ = false;
  // This must come before the uploads, which write to the uniforms of the program in use. It
  // clears no marks here; each block below clears its own once its values are sent.
  if (dirtyPixel_ || dirtyTexture_ || dirtyLighting_ || dirtyFormat_) useProgram();
  bool preTransformed = (fvf & kFvfXyzRhw) != 0;
  if (dirtyFixed_) {
    applyFixedStates();
    dirtyFixed_ = false;
  }
  if (dirtyFormat_) {
    send(*this, u_->preTransformed, preTransformed ? 1 : 0);
    send(*this, u_->hasDiffuse, (fvf & kFvfDiffuse) ? 1 : 0);
    // At a width of 800 these are 0.0025 and 0.00125: one pixel and half a pixel in clip space,
    // which is 2 units wide. They go out only with a format change, so a new size needs
    // dirtyFormat_ set as well.
    send(*this, u_->viewport, 2.0f / width_, 2.0f / height_, 1.0f / width_, 1.0f / height_);
    // Pre-transformed vertices are never clipped in depth.
    setEnabled(GL_DEPTH_CLAMP, &depthClamp_, preTransformed);
    dirtyFormat_ = false;
  }
  // Pre-transformed vertices read neither the transforms nor the lights: those wait for a draw that does.
  if (!preTransformed) {
    // The mark survives any number of pre-transformed draws, so several changes between them cost
    // a single upload at the next draw that reads the matrices.
    if (dirtyTransforms_) {
      uploadTransforms();
      dirtyTransforms_ = false;
    }
    if (dirtyLighting_) {
      uploadLighting();
      dirtyLighting_ = false;
    }
  }
  if (dirtyPixel_) {
    uploadPixelStates();
    dirtyPixel_ = false;
  }
  if (dirtySampler_) {
    uploadSampler();
    dirtySampler_ = false;
  }
  if (dirtyTexture_) {
    // The cast gives null both for an empty stage and for a texture that is not a GlTexture;
    // either way texture 0 is bound and the shader is told there is none.
    auto* t = dynamic_cast<const GlTexture*>(state_.texture[0]);
    bindTexture(t ? t->id() : 0);
    send(*this, u_->hasTexture, t ? 1 : 0);
    if (layeredProgram()) {
      auto* t1 = dynamic_cast<const GlTexture*>(state_.texture[1]);
      bindTexture1(t1 ? t1->id() : 0);
    }
    dirtyTexture_ = false;
  }
  return true;
}

}  // namespace floeplay::gfx
