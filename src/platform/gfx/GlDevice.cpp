#include "platform/gfx/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/window/Window.h"

namespace floeplay::gfx {

namespace {

// The fixed-function pipeline as one program. Matrices arrive in their row-vector memory layout, which GLSL
// reads as the transpose, so M * v here is v * M in row-vector terms.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTex;

// A program built for one kind of vertex has these as constants ahead of this text.
#ifndef FIXED_VERTEX_KIND
uniform bool uPreTransformed;
uniform bool uLighting;
uniform int uVertexFog;       // 0 none, 1 exp, 2 exp2, 3 linear
#endif
uniform vec4 uViewport;  // 2/width, 2/height, 1/width, 1/height
uniform mat4 uWorldViewProj;
uniform mat4 uWorldView;
uniform mat3 uNormalMatrix;

uniform bool uHasDiffuse;
uniform bool uColorVertex;
uniform int uDiffuseSource;
uniform int uAmbientSource;
uniform vec4 uMatDiffuse;
uniform vec4 uMatAmbient;
uniform vec4 uMatEmissive;
uniform vec3 uGlobalAmbient;
uniform int uLightCount;
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightAmbient[8];
uniform vec4 uLightPos[8];    // view space xyz, range
uniform vec4 uLightDir[8];    // view space xyz, type
uniform vec4 uLightAtt[8];    // attenuation 0, 1, 2, falloff
uniform vec2 uLightCone[8];   // cos(theta / 2), cos(phi / 2)

uniform bool uRangeFog;
uniform vec3 uFogParams;      // start, end, density

out vec4 vColor;
flat out vec4 vColorFlat;
out vec2 vTex;
out float vFog;
out float vEyeDepth;

float fogFactor(float d) {
  if (uVertexFog == 3) {
    float span = uFogParams.y - uFogParams.x;
    return span != 0.0 ? clamp((uFogParams.y - d) / span, 0.0, 1.0) : (d < uFogParams.y ? 1.0 : 0.0);
  }
  if (uVertexFog == 1) return clamp(exp(-d * uFogParams.z), 0.0, 1.0);
  if (uVertexFog == 2) return clamp(exp(-(d * uFogParams.z) * (d * uFogParams.z)), 0.0, 1.0);
  return 1.0;
}

void main() {
  vTex = aTex;
  vec4 diffuseIn = uHasDiffuse ? aColor : vec4(1.0);
  if (uPreTransformed) {
    float w = aPos.w != 0.0 ? 1.0 / aPos.w : 1.0;
    vec2 ndc = aPos.xy * uViewport.xy - 1.0 + uViewport.zw;
    gl_Position = vec4(ndc * w, (2.0 * aPos.z - 1.0) * w, w);
    vColor = diffuseIn;
    vColorFlat = vColor;
    vFog = 1.0;
    vEyeDepth = aPos.z;
    return;
  }
  vec4 p = vec4(aPos.xyz, 1.0);
  vec4 clip = uWorldViewProj * p;
  // 0..1 depth to GL's -w..w; y down, as the back buffer is stored top row first; and the classic pixel centres
  // (integers, not halves).
  clip.z = 2.0 * clip.z - clip.w;
  clip.y = -clip.y;
  clip.xy += uViewport.zw * clip.w;
  gl_Position = clip;
  vec3 eye = (uWorldView * p).xyz;
  vEyeDepth = eye.z;
  vFog = fogFactor(uRangeFog ? length(eye) : eye.z);

  if (!uLighting) {
    vColor = diffuseIn;
    vColorFlat = vColor;
    return;
  }
  bool fromVertex = uColorVertex && uHasDiffuse;
  vec4 md = (fromVertex && uDiffuseSource == 1) ? aColor : uMatDiffuse;
  vec4 ma = (fromVertex && uAmbientSource == 1) ? aColor : uMatAmbient;
  vec3 n = uNormalMatrix * aNormal;
  vec3 ambient = uGlobalAmbient;
  vec3 diffuse = vec3(0.0);
  for (int i = 0; i < uLightCount; ++i) {
#ifdef DIRECTIONAL_LIGHTS
    int type = 3;
#else
    int type = int(uLightDir[i].w);
#endif
    vec3 toLight;
    float atten = 1.0;
    float spot = 1.0;
    if (type == 3) {
      toLight = -normalize(uLightDir[i].xyz);
    } else {
      vec3 d = uLightPos[i].xyz - eye;
      float dist = length(d);
      if (dist > uLightPos[i].w) continue;
      toLight = dist > 0.0 ? d / dist : vec3(0.0);
      float den = uLightAtt[i].x + uLightAtt[i].y * dist + uLightAtt[i].z * dist * dist;
      atten = den > 0.0 ? 1.0 / den : 1.0;
      if (type == 2) {
        float rho = dot(normalize(uLightDir[i].xyz), -toLight);
        float cosTheta = uLightCone[i].x, cosPhi = uLightCone[i].y;
        if (rho <= cosPhi) spot = 0.0;
        else if (rho <= cosTheta) spot = pow((rho - cosPhi) / max(cosTheta - cosPhi, 1e-6), uLightAtt[i].w);
      }
    }
    float k = atten * spot;
    ambient += uLightAmbient[i].rgb * k;
    diffuse += uLightDiffuse[i].rgb * max(dot(n, toLight), 0.0) * k;
  }
  vec3 c = uMatEmissive.rgb + ma.rgb * ambient + md.rgb * diffuse;
  vColor = vec4(clamp(c, 0.0, 1.0), clamp(md.a, 0.0, 1.0));
  vColorFlat = vColor;
}
)";

constexpr const char* kFragmentHead = "#version 330 core\n";
constexpr const char* kFragmentShader = R"(
in vec4 vColor;
flat in vec4 vColorFlat;
in vec2 vTex;
in float vFog;
in float vEyeDepth;
out vec4 fragColor;

uniform sampler2D uTexture;
// A program built for one combination of the pixel states has these as constants ahead of this text.
#ifndef FIXED_PIXEL_STATES
uniform bool uHasTexture;
uniform bool uFlat;
uniform ivec3 uColorStage;  // op, arg1, arg2
uniform ivec3 uAlphaStage;
uniform int uAlphaFunc;     // 0: no test, else the compare function
uniform bool uFogOn;
uniform int uTableFog;      // 0 none (vertex fog), 1 exp, 2 exp2, 3 linear
#endif
uniform float uAlphaRef;    // 0..255
uniform vec3 uTableFogParams;
uniform vec3 uFogColor;

vec4 argument(int a, vec4 tex, vec4 diffuse) {
  int which = a & 15;
  vec4 v = which == 2 ? tex : diffuse;  // diffuse, current (= diffuse on stage 0) and anything else
  if ((a & 32) != 0) v = v.aaaa;        // alpha replicate
  if ((a & 16) != 0) v = 1.0 - v;       // complement
  return v;
}

vec4 operation(int op, vec4 a1, vec4 a2) {
  if (op == 2) return a1;
  if (op == 3) return a2;
  if (op == 4) return a1 * a2;
  if (op == 5) return a1 * a2 * 2.0;
  if (op == 6) return a1 * a2 * 4.0;
  if (op == 7) return a1 + a2;
  if (op == 10) return a1 - a2;
  return a1 * a2;
}

bool compare(int f, float a, float r) {
  if (f == 1) return false;
  if (f == 2) return a < r;
  if (f == 3) return a == r;
  if (f == 4) return a <= r;
  if (f == 5) return a > r;
  if (f == 6) return a != r;
  if (f == 7) return a >= r;
  return true;
}

void main() {
  vec4 diffuse = uFlat ? vColorFlat : vColor;
  vec4 tex = uHasTexture ? texture(uTexture, vTex) : vec4(1.0);
  vec4 result;
  if (uColorStage.x == 1) {
    result = diffuse;  // a disabled stage 0 passes the diffuse colour through, alpha included
  } else {
    result.rgb = clamp(operation(uColorStage.x, argument(uColorStage.y, tex, diffuse),
                                 argument(uColorStage.z, tex, diffuse)).rgb, 0.0, 1.0);
    result.a = uAlphaStage.x == 1 ? diffuse.a
                                  : clamp(operation(uAlphaStage.x, argument(uAlphaStage.y, tex, diffuse),
                                                    argument(uAlphaStage.z, tex, diffuse)).a, 0.0, 1.0);
  }
  if (uAlphaFunc != 0 && !compare(uAlphaFunc, floor(result.a * 255.0 + 0.5), uAlphaRef)) discard;
  if (uFogOn) {
    float f = vFog;
    if (uTableFog == 3) {
      float span = uTableFogParams.y - uTableFogParams.x;
      f = span != 0.0 ? clamp((uTableFogParams.y - vEyeDepth) / span, 0.0, 1.0) : 1.0;
    } else if (uTableFog == 1) {
      f = clamp(exp(-vEyeDepth * uTableFogParams.z), 0.0, 1.0);
    } else if (uTableFog == 2) {
      float e = vEyeDepth * uTableFogParams.z;
      f = clamp(exp(-e * e), 0.0, 1.0);
    }
    result.rgb = mix(uFogColor, result.rgb, f);
  }
  fragColor = result;
}
)";

// The pixel states a program can have built in. llvmpipe works every branch of a shader for every fragment, so
// the combinations the scene draws with nearly all the time get programs of their own with these states as
// constants; any other combination goes to the general program, which gives the same colours.
struct PixelStates {
  uint32_t texture, flat, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, alphaFunc, fogOn, tableFog;
  bool operator==(const PixelStates&) const = default;
};

// Texture times diffuse colour, with each of the alpha operations the scene uses (disabled, the texture's alpha,
// modulate, modulate twice) and the brighter twice-modulated colour of the sprites; no alpha test, no fog.
constexpr PixelStates textureTimesDiffuse(uint32_t colorOp, uint32_t alphaOp) {
  const bool alpha = alphaOp != kOpDisable;
  return {1, 0, colorOp, kArgTexture, kArgDiffuse, alphaOp, alpha ? kArgTexture : 0u, 0, 0, 0, 0};
}
// The vertices a program can be built for: any (the general program), or transformed by the matrices with no fog,
// either unlit or lit by directional lights only.
enum class VertexKind : uint32_t { General, Unlit, DirectionalLights };
struct ProgramStates {
  VertexKind vertex;
  PixelStates pixel;
  bool operator==(const ProgramStates&) const = default;
};
// The sprites, sky, sea and skinned models are unlit; the meshes are lit by the scene's two directional lights.
constexpr ProgramStates kBuiltInPrograms[] = {
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate, kOpDisable)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate, kOpSelectArg1)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate, kOpModulate)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate, kOpModulate2x)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate2x, kOpModulate)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate2x, kOpModulate2x)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate2x, kOpModulate4x)},
    {VertexKind::DirectionalLights, textureTimesDiffuse(kOpModulate, kOpDisable)},
};
constexpr int kBuiltInProgramCount = sizeof kBuiltInPrograms / sizeof kBuiltInPrograms[0];

std::string vertexShader(VertexKind kind) {
  const char* head = "#version 330 core\n";
  if (kind == VertexKind::Unlit)
    head =
        "#version 330 core\n#define FIXED_VERTEX_KIND\nconst bool uPreTransformed = false;\n"
        "const bool uLighting = false;\nconst int uVertexFog = 0;\n";
  if (kind == VertexKind::DirectionalLights)
    head =
        "#version 330 core\n#define FIXED_VERTEX_KIND\n#define DIRECTIONAL_LIGHTS\nconst bool uPreTransformed = "
        "false;\n"
        "const bool uLighting = true;\nconst int uVertexFog = 0;\n";
  return head + std::string(kVertexShader);
}

// The same argument to the shader: the diffuse colour and the current colour are one on stage 0.
uint32_t canonicalArgument(uint32_t a) {
  return a > 63 ? a : (a & 48) | ((a & 15) == 2 ? 2 : 0);
}

// The general program's fragment shader with the states fixed.
std::string fixedPixelShader(const PixelStates& k) {
  char head[512];
  std::snprintf(head, sizeof head,
                "#version 330 core\n#define FIXED_PIXEL_STATES\nconst bool uHasTexture = %s;\nconst bool uFlat = %s;\n"
                "const ivec3 uColorStage = ivec3(%u, %u, %u);\nconst ivec3 uAlphaStage = ivec3(%u, %u, %u);\n"
                "const int uAlphaFunc = %u;\nconst bool uFogOn = %s;\nconst int uTableFog = %u;\n",
                k.texture ? "true" : "false", k.flat ? "true" : "false", k.colorOp, k.colorArg1, k.colorArg2, k.alphaOp,
                k.alphaArg1, k.alphaArg2, k.alphaFunc, k.fogOn ? "true" : "false", k.tableFog);
  return head + std::string(kFragmentShader);
}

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

constexpr uint64_t kStreamSerial = 1;  // vertex buffers count from 2
constexpr int kAttrPosition = 0, kAttrNormal = 1, kAttrColor = 2, kAttrTex = 3;

// The ring client-memory vertices stream through, and what one held-back batch may gather.
constexpr size_t kStreamBytes = size_t{4} << 20;
constexpr size_t kBatchBytes = size_t{512} << 10;
constexpr int kMaxBatchDraws = 4096;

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
bool changes(GlDevice& d, Cached<T, N>& c, const T* x, int n) {
  if (c.n == n && std::memcmp(c.v, x, sizeof(T) * size_t(n)) == 0) return false;
  d.flush();
  std::memcpy(c.v, x, sizeof(T) * size_t(n));
  c.n = n;
  return true;
}

void send(GlDevice& d, Cached<GLint, 1>& c, GLint a) {
  if (changes(d, c, &a, 1)) glUniform1i(c.loc, a);
}
void send(GlDevice& d, Cached<GLint, 3>& c, GLint a, GLint b, GLint e) {
  GLint x[3] = {a, b, e};
  if (changes(d, c, x, 3)) glUniform3i(c.loc, a, b, e);
}
void send(GlDevice& d, Cached<float, 1>& c, float a) {
  if (changes(d, c, &a, 1)) glUniform1f(c.loc, a);
}
void send(GlDevice& d, Cached<float, 3>& c, float a, float b, float e) {
  float x[3] = {a, b, e};
  if (changes(d, c, x, 3)) glUniform3f(c.loc, a, b, e);
}
void send(GlDevice& d, Cached<float, 4>& c, float a, float b, float e, float f) {
  float x[4] = {a, b, e, f};
  if (changes(d, c, x, 4)) glUniform4f(c.loc, a, b, e, f);
}
void sendMatrix(GlDevice& d, Cached<float, 16>& c, const float* m) {
  if (changes(d, c, m, 16)) glUniformMatrix4fv(c.loc, 1, GL_FALSE, m);
}
void sendMatrix(GlDevice& d, Cached<float, 9>& c, const float* m) {
  if (changes(d, c, m, 9)) glUniformMatrix3fv(c.loc, 1, GL_FALSE, m);
}
template <int N>
void sendVec4s(GlDevice& d, Cached<float, N>& c, const float* v, int count) {
  if (changes(d, c, v, count * 4)) glUniform4fv(c.loc, count, v);
}
template <int N>
void sendVec2s(GlDevice& d, Cached<float, N>& c, const float* v, int count) {
  if (changes(d, c, v, count * 2)) glUniform2fv(c.loc, count, v);
}

GLuint compile(GLenum type, const char* source, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Links a program from compiled shaders, which stay the caller's.
GLuint linkShaders(GLuint v, GLuint f, std::string* error) {
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDetachShader(p, v);
  glDetachShader(p, f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("shader link failed: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

GLuint link(const char* vs, const char* fs, std::string* error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  GLuint p = f ? linkShaders(v, f, error) : 0;
  glDeleteShader(v);
  if (f) glDeleteShader(f);
  return p;
}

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
  return GL_TRIANGLES;
}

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

// Byte offsets of the attributes of a vertex format; -1 where absent.
struct Layout {
  int position = 0, positionSize = 3, normal = -1, color = -1, tex = -1, size = 0;
};
Layout layoutOf(uint32_t fvf) {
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
  }
  l.size = at;
  return l;
}

ColorValue argbToColor(uint32_t argb) {
  return {((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
          ((argb >> 24) & 255) / 255.0f};
}

}  // namespace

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
    for (int stage = 0; stage < kTextureStages; ++stage) {
      if (device->state_.texture[stage] != t) continue;
      device->state_.setTexture(stage, nullptr);
      if (stage == 0) device->dirtyTexture_ = true;
    }
  }
};

namespace {

class GlTexture : public Texture {
 public:
  GlTexture(GLuint id, int w, int h, int levels, std::shared_ptr<GlDevice::Link> link)
      : id_(id), w_(w), h_(h), levels_(levels), link_(std::move(link)) {}
  ~GlTexture() override {
    link_->textureGone(this, id_);
    glDeleteTextures(1, &id_);
  }
  int width() const override { return w_; }
  int height() const override { return h_; }
  int levels() const override { return levels_; }
  GLuint id() const { return id_; }

 private:
  GLuint id_;
  int w_, h_, levels_;
  std::shared_ptr<GlDevice::Link> link_;
};

class GlVertexBuffer : public VertexBuffer {
 public:
  GlVertexBuffer(GLuint id, uint64_t serial, uint32_t bytes, uint32_t fvf)
      : id_(id), serial_(serial), shadow_(bytes), fvf_(fvf) {}
  ~GlVertexBuffer() override { glDeleteBuffers(1, &id_); }
  uint32_t size() const override { return static_cast<uint32_t>(shadow_.size()); }
  uint32_t format() const override { return fvf_; }
  void* lock() override { return shadow_.data(); }
  void unlock() override {
    // A fresh store for the new contents (orphaning), so the driver never waits for draws still reading the old.
    glBindBuffer(GL_ARRAY_BUFFER, id_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadow_.size()), shadow_.data(), GL_DYNAMIC_DRAW);
  }
  GLuint id() const { return id_; }
  // GL reuses the names of deleted buffers; the serial tells buffers apart for the whole run.
  uint64_t serial() const { return serial_; }

 private:
  GLuint id_;
  uint64_t serial_;
  std::vector<uint8_t> shadow_;
  uint32_t fvf_;
};

class GlIndexBuffer : public IndexBuffer {
 public:
  GlIndexBuffer(GLuint id, uint32_t count) : id_(id), shadow_(count) {}
  ~GlIndexBuffer() override { glDeleteBuffers(1, &id_); }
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
};

}  // namespace

struct GlDevice::Uniforms {
  Cached<GLint, 1> preTransformed, lighting, hasDiffuse, colorVertex, diffuseSource, ambientSource, lightCount;
  Cached<GLint, 1> vertexFog, rangeFog, hasTexture, flat, alphaFunc, fogOn, tableFog;
  Cached<GLint, 3> colorStage, alphaStage;
  Cached<float, 1> alphaRef;
  Cached<float, 3> globalAmbient, fogParams, tableFogParams, fogColor;
  Cached<float, 4> viewport, matDiffuse, matAmbient, matEmissive;
  Cached<float, 16> worldViewProj, worldView;
  Cached<float, 9> normalMatrix;
  Cached<float, kMaxLights * 4> lightDiffuse, lightAmbient, lightPos, lightDir, lightAtt;
  Cached<float, kMaxLights * 2> lightCone;
  GLint texture = -1;
};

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

static void findUniforms(GLuint program, GlDevice::Uniforms* out) {
  auto loc = [&](const char* n) { return glGetUniformLocation(program, n); };
  GlDevice::Uniforms& u = *out;
  u.preTransformed.loc = loc("uPreTransformed");
  u.viewport.loc = loc("uViewport");
  u.worldViewProj.loc = loc("uWorldViewProj");
  u.worldView.loc = loc("uWorldView");
  u.normalMatrix.loc = loc("uNormalMatrix");
  u.lighting.loc = loc("uLighting");
  u.hasDiffuse.loc = loc("uHasDiffuse");
  u.colorVertex.loc = loc("uColorVertex");
  u.diffuseSource.loc = loc("uDiffuseSource");
  u.ambientSource.loc = loc("uAmbientSource");
  u.matDiffuse.loc = loc("uMatDiffuse");
  u.matAmbient.loc = loc("uMatAmbient");
  u.matEmissive.loc = loc("uMatEmissive");
  u.globalAmbient.loc = loc("uGlobalAmbient");
  u.lightCount.loc = loc("uLightCount");
  u.lightDiffuse.loc = loc("uLightDiffuse");
  u.lightAmbient.loc = loc("uLightAmbient");
  u.lightPos.loc = loc("uLightPos");
  u.lightDir.loc = loc("uLightDir");
  u.lightAtt.loc = loc("uLightAtt");
  u.lightCone.loc = loc("uLightCone");
  u.vertexFog.loc = loc("uVertexFog");
  u.rangeFog.loc = loc("uRangeFog");
  u.fogParams.loc = loc("uFogParams");
  u.texture = loc("uTexture");
  u.hasTexture.loc = loc("uHasTexture");
  u.flat.loc = loc("uFlat");
  u.colorStage.loc = loc("uColorStage");
  u.alphaStage.loc = loc("uAlphaStage");
  u.alphaFunc.loc = loc("uAlphaFunc");
  u.alphaRef.loc = loc("uAlphaRef");
  u.fogOn.loc = loc("uFogOn");
  u.tableFog.loc = loc("uTableFog");
  u.tableFogParams.loc = loc("uTableFogParams");
  u.fogColor.loc = loc("uFogColor");
}

GlDevice::GlDevice(win::Window& window) : window_(window) {}

std::unique_ptr<GlDevice> GlDevice::create(win::Window& window, int width, int height, std::string* error) {
  std::unique_ptr<GlDevice> d(new GlDevice(window));
  if (!d->init(width, height, error)) return nullptr;
  return d;
}

bool GlDevice::init(int width, int height, std::string* error) {
  if (epoxy_gl_version() < 33) {
    if (error) *error = "OpenGL 3.3 is not available";
    return false;
  }
  scaleProgram_ = link(kPresentVertex, kPresentScaleFragment, error);
  tableProgram_ = scaleProgram_ ? link(kPresentVertex, kPresentTableFragment, error) : 0;
  if (!tableProgram_) return false;
  glUseProgram(scaleProgram_);
  glUniform1i(glGetUniformLocation(scaleProgram_, "uScene"), 0);
  scaleLevelLoc_ = glGetUniformLocation(scaleProgram_, "uLevel");
  glUseProgram(tableProgram_);
  glUniform1i(glGetUniformLocation(tableProgram_, "uScene"), 0);
  glUniform1i(glGetUniformLocation(tableProgram_, "uTable"), 1);

  // The general program first, then one for each built-in combination of states.
  static_assert(1 + kBuiltInProgramCount <= kMaxPrograms);
  constexpr int kVertexKinds = 3;
  GLuint vertex[kVertexKinds] = {};
  auto release = [&] {
    for (GLuint v : vertex)
      if (v) glDeleteShader(v);
  };
  for (int k = 0; k < kVertexKinds; ++k) {
    vertex[k] = compile(GL_VERTEX_SHADER, vertexShader(static_cast<VertexKind>(k)).c_str(), error);
    if (!vertex[k]) {
      release();
      return false;
    }
  }
  programUniforms_ = std::make_unique<Uniforms[]>(kMaxPrograms);
  for (int i = 0; i <= kBuiltInProgramCount; ++i) {
    const std::string fragmentSource =
        i == 0 ? std::string(kFragmentHead) + kFragmentShader : fixedPixelShader(kBuiltInPrograms[i - 1].pixel);
    const GLuint v = vertex[i == 0 ? 0 : static_cast<int>(kBuiltInPrograms[i - 1].vertex)];
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource.c_str(), error);
    GLuint p = fragment ? linkShaders(v, fragment, error) : 0;
    if (fragment) glDeleteShader(fragment);
    if (!p) {
      release();
      return false;
    }
    programs_[programCount_++] = p;
    findUniforms(p, &programUniforms_[i]);
    glUseProgram(p);
    glUniform1i(programUniforms_[i].texture, 0);
  }
  release();
  program_ = programs_[0];
  u_ = &programUniforms_[0];
  glUseProgram(program_);

  glGenVertexArrays(1, &vao_);
  glGenVertexArrays(1, &presentVao_);
  glGenBuffers(1, &streamBuffer_);
  glGenSamplers(1, &sampler_);
  glBindSampler(0, sampler_);
  staging_.resize(kBatchBytes);
  first_.resize(kMaxBatchDraws);
  count_.resize(kMaxBatchDraws);
  link_ = std::make_shared<Link>();
  link_->device = this;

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

  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);  // flat shading takes the first vertex's colour
  glBindVertexArray(vao_);
  if (!makeBackBuffer(width, height)) {
    if (error) *error = "cannot create the back buffer";
    return false;
  }
  return true;
}

GlDevice::~GlDevice() {
  if (link_) link_->device = nullptr;  // textures that outlive the device just delete themselves
  releaseBackBuffer();
  for (int i = 0; i < programCount_; ++i) glDeleteProgram(programs_[i]);
  if (scaleProgram_) glDeleteProgram(scaleProgram_);
  if (tableProgram_) glDeleteProgram(tableProgram_);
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
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenTextures(1, &colorTex_);
  glBindTexture(GL_TEXTURE_2D, colorTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
  glGenRenderbuffers(1, &depthRb_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  GLint depthBits = 0, stencilBits = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                        &depthBits);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                                        &stencilBits);
  depthStencil_ = {ok ? depthBits : 0, ok ? stencilBits : 0};
  glViewport(0, 0, width, height);
  boundTexture_ = -1;
  dirtyTransforms_ = dirtyLighting_ = dirtyPixel_ = dirtyFixed_ = dirtySampler_ = dirtyFormat_ = dirtyTexture_ = true;
  return ok;
}

void GlDevice::releaseBackBuffer() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colorTex_) glDeleteTextures(1, &colorTex_);
  if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  fbo_ = colorTex_ = depthRb_ = 0;
}

Result GlDevice::reset(int width, int height) {
  if (status_ == DeviceStatus::Lost) return kDeviceLost;
  if (width <= 0 || height <= 0) return kFail;
  flush();
  releaseBackBuffer();
  state_ = DeviceState::defaults();
  if (!makeBackBuffer(width, height)) return kFail;
  status_ = DeviceStatus::Ok;
  return kOk;
}

void GlDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  flush();
  GLbitfield bits = 0;
  if (flags & kClearTarget) {
    ColorValue c = argbToColor(argb);
    glClearColor(c.r, c.g, c.b, c.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & kClearZBuffer) {
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
    glDepthMask(GL_TRUE);
    depthMask_ = 1;
    dirtyFixed_ = true;
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & 4) {  // stencil
    glClearStencil(static_cast<GLint>(stencil));
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  if (bits) glClear(bits);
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
  if (gammaPass_ == GammaPass::Copy) {
    // The back buffer is stored top row first, the window bottom row first: the blit turns it over.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, width_, height_, r.x, r.y + r.height, r.x + r.width, r.y, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    return;
  }
  programPassRan_ = true;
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

void GlDevice::resumeDrawing() {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (!programPassRan_) return;  // a blit changes no other state
  glViewport(0, 0, width_, height_);
  glUseProgram(program_);
  glBindVertexArray(vao_);
  glBindSampler(0, sampler_);
  forgetFixedStates();
  dirtyFixed_ = dirtyTexture_ = dirtyFormat_ = true;
}

void GlDevice::forgetFixedStates() {
  depthTest_ = depthFunc_ = depthMask_ = blend_ = srcBlend_ = destBlend_ = -1;
  cull_ = frontFace_ = depthClamp_ = -1;
  boundTexture_ = -1;
}

void GlDevice::present() {
  flush();
  int dw = 0, dh = 0;
  window_.drawableSize(&dw, &dh);
  presentPass(0, std::max(dw, 0), std::max(dh, 0));
  window_.swap();
  resumeDrawing();
}

bool GlDevice::readPresented(int dw, int dh, std::vector<uint8_t>* rgba) {
  if (dw <= 0 || dh <= 0) return false;
  flush();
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
    for (int y = 0; y < dh / 2; ++y)
      std::swap_ranges(rgba->begin() + y * row, rgba->begin() + (y + 1) * row, rgba->begin() + (dh - 1 - y) * row);
  }
  glDeleteFramebuffers(1, &fb);
  glDeleteTextures(1, &tex);
  resumeDrawing();
  return ok && glGetError() == GL_NO_ERROR;
}

void GlDevice::finish() {
  flush();
  glFinish();
}

bool GlDevice::readPixels(std::vector<uint8_t>* rgba) {
  flush();
  rgba->resize(size_t(width_) * height_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
  // Rows are stored top first already (see the vertex shader).
  return glGetError() == GL_NO_ERROR;
}

void GlDevice::setTransform(Transform which, const Matrix4& m) {
  if (!state_.setTransform(which, m)) return;
  dirtyTransforms_ = true;
  if (which == Transform::View) dirtyLighting_ = true;  // lights are uploaded in view space
}

void GlDevice::setRenderState(RenderState s, uint32_t value) {
  if (static_cast<uint32_t>(s) >= static_cast<uint32_t>(kRenderStateCount) || state_.get(s) == value) return;
  state_.setRenderState(s, value);
  switch (s) {
    case RenderState::Lighting:
    case RenderState::Ambient:
    case RenderState::ColorVertex:
    case RenderState::DiffuseMaterialSource:
    case RenderState::AmbientMaterialSource:
      dirtyLighting_ = true;
      break;
    case RenderState::FogEnable:
    case RenderState::FogTableMode:
    case RenderState::FogVertexMode:
    case RenderState::RangeFogEnable:
    case RenderState::FogStart:
    case RenderState::FogEnd:
      dirtyLighting_ = dirtyPixel_ = true;
      break;
    case RenderState::ZEnable:
    case RenderState::ZWriteEnable:
    case RenderState::ZFunc:
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
    case RenderState::AlphaBlendEnable:
    case RenderState::CullMode:
      dirtyFixed_ = true;
      break;
    default:
      dirtyPixel_ = true;
      break;
  }
}

void GlDevice::setTextureStageState(int stage, StageState s, uint32_t value) {
  if (stage != 0) {
    state_.setStageState(stage, s, value);  // stage 1 is kept but never drawn with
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
      dirtySampler_ = true;
      break;
    default:
      dirtyPixel_ = true;
      break;
  }
}

void GlDevice::setTexture(int stage, const Texture* texture) {
  if (stage < 0 || stage >= kTextureStages || state_.texture[stage] == texture) return;
  state_.setTexture(stage, texture);
  if (stage == 0) dirtyTexture_ = true;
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

void GlDevice::setStreamSource(const VertexBuffer* buffer, uint32_t stride) {
  state_.stream = buffer;
  state_.streamStride = stride;
}

void GlDevice::setIndices(const IndexBuffer* buffer) {
  state_.indices = buffer;
}

void GlDevice::setEnabled(uint32_t cap, int* known, bool on) {
  if (*known == int(on)) return;
  flush();
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
  *known = on;
}

void GlDevice::applyFixedStates() {
  bool depth = state_.get(RenderState::ZEnable) != 0;
  setEnabled(GL_DEPTH_TEST, &depthTest_, depth);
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
  if (blend) {
    int src = static_cast<int>(blendFactor(state_.get(RenderState::SrcBlend)));
    int dest = static_cast<int>(blendFactor(state_.get(RenderState::DestBlend)));
    if (srcBlend_ != src || destBlend_ != dest) {
      flush();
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
    int front = static_cast<int>(cull == kCullClockwise ? GL_CW : GL_CCW);
    if (frontFace_ != front) {
      flush();
      glFrontFace(static_cast<GLenum>(front));
      frontFace_ = front;
    }
  }
}

void GlDevice::uploadTransforms() {
  Matrix4 wv = matrixMultiply(state_.world, state_.view);
  Matrix4 wvp = matrixMultiply(wv, state_.projection);
  sendMatrix(*this, u_->worldViewProj, &wvp.m[0][0]);
  sendMatrix(*this, u_->worldView, &wv.m[0][0]);
  // Normals go through the inverse transpose of the world-view matrix (in row-vector terms n * (WV^-1)^T).
  Matrix4 inv;
  if (!matrixInverse(wv, &inv)) inv = Matrix4::identity();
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
  send(d, u.vertexFog, fog ? static_cast<GLint>(state_.get(RenderState::FogVertexMode)) : 0);
  send(d, u.rangeFog, state_.get(RenderState::RangeFogEnable) ? 1 : 0);
  send(d, u.fogParams, state_.getF(RenderState::FogStart), state_.getF(RenderState::FogEnd), 1.0f);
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
    for (int c = 0; c < 3; ++c) p[c] = lp.x * v.m[0][c] + lp.y * v.m[1][c] + lp.z * v.m[2][c] + v.m[3][c];
    p[3] = l.range;
    float* q = dir + count * 4;
    const Float3& ld = l.direction;
    for (int c = 0; c < 3; ++c) q[c] = ld.x * v.m[0][c] + ld.y * v.m[1][c] + ld.z * v.m[2][c];
    q[3] = static_cast<float>(l.type);
    float* t = att + count * 4;
    t[0] = l.attenuation0, t[1] = l.attenuation1, t[2] = l.attenuation2, t[3] = l.falloff;
    cone[count * 2] = std::cos(l.theta * 0.5f);
    cone[count * 2 + 1] = std::cos(l.phi * 0.5f);
    ++count;
  }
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
  send(d, u.alphaFunc, test ? static_cast<GLint>(state_.get(RenderState::AlphaFunc)) : 0);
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
  if (boundTexture_ == int64_t{id}) return;
  flush();
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, id);
  boundTexture_ = id;
}

void GlDevice::bindAttributes(uint32_t fvf, uint32_t stride) {
  Layout l = layoutOf(fvf);
  glEnableVertexAttribArray(kAttrPosition);
  glVertexAttribPointer(kAttrPosition, l.positionSize, GL_FLOAT, GL_FALSE, stride, nullptr);
  auto at = [](int off) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(off)); };
  if (l.normal >= 0) {
    glEnableVertexAttribArray(kAttrNormal);
    glVertexAttribPointer(kAttrNormal, 3, GL_FLOAT, GL_FALSE, stride, at(l.normal));
  } else {
    glDisableVertexAttribArray(kAttrNormal);
    glVertexAttrib3f(kAttrNormal, 0, 0, 0);
  }
  if (l.color >= 0) {
    // ARGB in a little-endian word is B, G, R, A in memory.
    glEnableVertexAttribArray(kAttrColor);
    glVertexAttribPointer(kAttrColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(l.color));
  } else {
    glDisableVertexAttribArray(kAttrColor);
    glVertexAttrib4f(kAttrColor, 1, 1, 1, 1);
  }
  if (l.tex >= 0) {
    glEnableVertexAttribArray(kAttrTex);
    glVertexAttribPointer(kAttrTex, 2, GL_FLOAT, GL_FALSE, stride, at(l.tex));
  } else {
    glDisableVertexAttribArray(kAttrTex);
    glVertexAttrib2f(kAttrTex, 0, 0);
  }
}

void GlDevice::bindStreamAttributes(uint32_t fvf, uint32_t stride) {
  if (boundArrayBuffer_ == kStreamSerial && boundStride_ == stride && boundFvf_ == fvf) return;
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
  bindAttributes(fvf, stride);
  boundArrayBuffer_ = kStreamSerial;
  boundStride_ = stride;
  boundFvf_ = fvf;
}

bool GlDevice::prepareDraw(uint32_t stride) {
  uint32_t fvf = state_.fvf;
  if (vertexStride(fvf) == 0 && (fvf & (kFvfXyz | kFvfXyzRhw)) == 0) return false;
  if (stride < static_cast<uint32_t>(layoutOf(fvf).size)) return false;
  if (dirtyPixel_ || dirtyTexture_ || dirtyLighting_ || dirtyFormat_) useProgram();
  bool preTransformed = (fvf & kFvfXyzRhw) != 0;
  if (dirtyFixed_) {
    applyFixedStates();
    dirtyFixed_ = false;
  }
  if (dirtyFormat_) {
    send(*this, u_->preTransformed, preTransformed ? 1 : 0);
    send(*this, u_->hasDiffuse, (fvf & kFvfDiffuse) ? 1 : 0);
    send(*this, u_->viewport, 2.0f / width_, 2.0f / height_, 1.0f / width_, 1.0f / height_);
    // Pre-transformed vertices are never clipped in depth.
    setEnabled(GL_DEPTH_CLAMP, &depthClamp_, preTransformed);
    dirtyFormat_ = false;
  }
  // Pre-transformed vertices read neither the transforms nor the lights: those wait for a draw that does.
  if (!preTransformed) {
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
    auto* t = dynamic_cast<const GlTexture*>(state_.texture[0]);
    bindTexture(t ? t->id() : 0);
    send(*this, u_->hasTexture, t ? 1 : 0);
    dirtyTexture_ = false;
  }
  return true;
}

void GlDevice::useProgram() {
  const uint32_t alphaOp = state_.get(0, StageState::AlphaOp);
  const bool alphaUsed = alphaOp != kOpDisable;
  const bool test = state_.get(RenderState::AlphaTestEnable) != 0;
  const bool fog = state_.get(RenderState::FogEnable) != 0;
  const PixelStates pixel{dynamic_cast<const GlTexture*>(state_.texture[0]) ? 1u : 0u,
                          state_.get(RenderState::ShadeMode) == kShadeFlat ? 1u : 0u,
                          state_.get(0, StageState::ColorOp),
                          canonicalArgument(state_.get(0, StageState::ColorArg1)),
                          canonicalArgument(state_.get(0, StageState::ColorArg2)),
                          alphaOp,
                          alphaUsed ? canonicalArgument(state_.get(0, StageState::AlphaArg1)) : 0u,
                          alphaUsed ? canonicalArgument(state_.get(0, StageState::AlphaArg2)) : 0u,
                          test ? state_.get(RenderState::AlphaFunc) : 0u,
                          fog ? 1u : 0u,
                          fog ? state_.get(RenderState::FogTableMode) : 0u};
  VertexKind vertex = VertexKind::General;
  const bool vertexFog =
      fog && state_.get(RenderState::FogTableMode) == kFogNone && state_.get(RenderState::FogVertexMode) != kFogNone;
  if ((state_.fvf & kFvfXyzRhw) == 0 && !vertexFog) {
    vertex = VertexKind::Unlit;
    if (state_.get(RenderState::Lighting)) {
      vertex = VertexKind::DirectionalLights;
      for (int i = 0; i < kMaxLights; ++i)
        if (state_.lightEnabled[i] && state_.lights[i].type != kLightDirectional) vertex = VertexKind::General;
    }
  }
  const ProgramStates want{vertex, pixel};
  int use = 0;
  for (int i = 1; builtInPrograms_ && i < programCount_; ++i)
    if (kBuiltInPrograms[i - 1] == want) use = i;
  if (use == currentProgram_) return;
  flush();  // the held-back draws belong to the program in use
  currentProgram_ = use;
  program_ = programs_[use];
  u_ = &programUniforms_[use];
  glUseProgram(program_);
  // Each program keeps its own uniforms: bring this one's up to the state.
  dirtyTransforms_ = dirtyLighting_ = dirtyPixel_ = dirtyFormat_ = dirtyTexture_ = true;
}

int32_t GlDevice::streamUpload(const void* data, size_t bytes, uint32_t stride) {
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
  if (bytes > kStreamBytes) {  // larger than the ring: a store of its own, and a fresh ring after it
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
    streamSize_ = streamOffset_ = bytes;
    return 0;
  }
  // Whole vertices from the ring's start, so the attributes keep pointing at offset 0.
  size_t at = (streamOffset_ + stride - 1) / stride * stride;
  if (streamSize_ != kStreamBytes || at + bytes > kStreamBytes) {
    // Orphan: a fresh store, while draws still reading the old one finish undisturbed.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStreamBytes), nullptr, GL_STREAM_DRAW);
    streamSize_ = kStreamBytes;
    at = 0;
  }
  // Nothing drawn so far reads this part of the store, so there is nothing to wait for.
  void* p = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes),
                             GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (p) {
    std::memcpy(p, data, bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
  }
  streamOffset_ = at + bytes;
  return static_cast<int32_t>(at / stride);
}

void GlDevice::flush() {
  if (batchDraws_ == 0) return;
  int n = batchDraws_;
  batchDraws_ = 0;
  int32_t base = streamUpload(staging_.data(), batchBytes_, batchStride_);
  batchBytes_ = 0;
  bindStreamAttributes(batchFvf_, batchStride_);
  if (base)
    for (int i = 0; i < n; ++i) first_[i] += base;
  if (n == 1)
    glDrawArrays(batchMode_, first_[0], count_[0]);
  else
    glMultiDrawArrays(batchMode_, first_.data(), count_.data(), n);
  ++submissions_;
}

void GlDevice::setBuiltInPrograms(bool on) {
  builtInPrograms_ = on;
  dirtyPixel_ = true;
}

void GlDevice::setBatching(bool on) {
  flush();
  batching_ = on;
}

void GlDevice::drawPrimitive(Primitive type, uint32_t startVertex, uint32_t primitiveCount) {
  auto* vb = dynamic_cast<const GlVertexBuffer*>(state_.stream);
  uint32_t stride = state_.streamStride;
  uint64_t count = verticesForPrimitives(type, primitiveCount);
  if (!vb || count == 0 || stride == 0 || !drawing_) return;
  if ((uint64_t{startVertex} + count) * stride > vb->size()) return;  // would read past the buffer
  flush();
  if (!prepareDraw(stride)) return;
  glBindBuffer(GL_ARRAY_BUFFER, vb->id());
  if (boundArrayBuffer_ != vb->serial() || boundStride_ != stride || boundFvf_ != state_.fvf) {
    bindAttributes(state_.fvf, stride);
    boundArrayBuffer_ = vb->serial();
    boundStride_ = stride;
    boundFvf_ = state_.fvf;
  }
  glDrawArrays(primitiveMode(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
  ++submissions_;
}

void GlDevice::drawPrimitiveUp(Primitive type, uint32_t primitiveCount, const void* vertices, uint32_t stride) {
  uint64_t count = verticesForPrimitives(type, primitiveCount);
  if (!vertices || count == 0 || stride == 0 || !drawing_) return;
  GLenum mode = primitiveMode(type);
  uint64_t bytes = count * stride;
  uint32_t fvf = state_.fvf;
  if (batchDraws_ > 0 && (mode != batchMode_ || stride != batchStride_ || fvf != batchFvf_ ||
                          batchBytes_ + bytes > staging_.size() || batchDraws_ == kMaxBatchDraws))
    flush();
  if (!prepareDraw(stride)) return;  // sends what is held back if this draw's state differs
  if (bytes > staging_.size()) {     // too large to hold back: straight into the ring
    if (bytes > uint64_t{INT32_MAX}) return;
    int32_t first = streamUpload(vertices, static_cast<size_t>(bytes), stride);
    bindStreamAttributes(fvf, stride);
    glDrawArrays(mode, first, static_cast<GLsizei>(count));
    ++submissions_;
    return;
  }
  std::memcpy(staging_.data() + batchBytes_, vertices, static_cast<size_t>(bytes));
  auto first = static_cast<int32_t>(batchBytes_ / stride);
  auto n = static_cast<int32_t>(count);
  // Lists run on into one range; strips and fans stay primitives of their own.
  bool list = mode == GL_TRIANGLES || mode == GL_LINES || mode == GL_POINTS;
  if (list && batchDraws_ > 0 && first_[batchDraws_ - 1] + count_[batchDraws_ - 1] == first) {
    count_[batchDraws_ - 1] += n;
  } else {
    first_[batchDraws_] = first;
    count_[batchDraws_] = n;
    ++batchDraws_;
  }
  batchBytes_ += static_cast<size_t>(bytes);
  batchMode_ = mode;
  batchFvf_ = fvf;
  batchStride_ = stride;
  if (!batching_) flush();
}

void GlDevice::drawIndexedPrimitive(Primitive type, uint32_t baseVertex, uint32_t startIndex, uint32_t primitiveCount) {
  auto* vb = dynamic_cast<const GlVertexBuffer*>(state_.stream);
  auto* ib = dynamic_cast<const GlIndexBuffer*>(state_.indices);
  uint32_t stride = state_.streamStride;
  uint64_t count = verticesForPrimitives(type, primitiveCount);
  if (!vb || !ib || count == 0 || stride == 0 || !drawing_) return;
  if (uint64_t{startIndex} + count > ib->count()) return;
  uint64_t vertices = vb->size() / stride;
  for (uint64_t k = 0; k < count; ++k)
    if (uint64_t{baseVertex} + ib->data()[startIndex + k] >= vertices) return;  // an index past the vertices
  flush();
  if (!prepareDraw(stride)) return;
  glBindBuffer(GL_ARRAY_BUFFER, vb->id());
  if (boundArrayBuffer_ != vb->serial() || boundStride_ != stride || boundFvf_ != state_.fvf) {
    bindAttributes(state_.fvf, stride);
    boundArrayBuffer_ = vb->serial();
    boundStride_ = stride;
    boundFvf_ = state_.fvf;
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->id());
  glDrawElementsBaseVertex(primitiveMode(type), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * 2),
                           static_cast<GLint>(baseVertex));
  ++submissions_;
}

}  // namespace floeplay::gfx
