/*
 * Builds the GLSL programs that do the fixed-function pipeline's work and picks the one that fits
 * the current device state. Program 0 reads the pipeline states as uniforms and can draw them all;
 * the others share its shader text but have one combination of states written ahead of it as
 * constants. initPrograms has to run first, since it makes program 0 and the slots the rest are
 * kept in. After that useProgram reduces the state to a key, looks for an equal entry among the
 * built-in programs, links it if need be and falls back to program 0 when there is no match or the
 * link failed.
 */
#include "platform/gfx/GlPrograms.h"

#include <cstdio>

#include "platform/gfx/GlDeviceParts.h"

namespace floeplay::gfx {
namespace gl {

namespace {

// The fixed-function pipeline as one program. Matrices arrive in their row-vector memory layout, which GLSL
// reads as the transpose, so M * v here is v * M in row-vector terms.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTex;
layout(location = 4) in vec2 aTex2;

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
out vec2 vTex2;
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
  vTex2 = aTex2;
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

// Kept apart from the shader's body because GLSL wants the version line ahead of everything else,
// while a fixed program has to put its defines and constants between the two.
constexpr const char* kFragmentHead = "#version 330 core\n";
constexpr const char* kFragmentShader = R"(
in vec4 vColor;
flat in vec4 vColorFlat;
in vec2 vTex;
in float vFog;
in float vEyeDepth;
#ifdef LAYERED
// The colour, premultiplied, with the alpha to write; and the coverage, which the blend reads as source alpha.
layout(location = 0, index = 0) out vec4 fragColor;
layout(location = 0, index = 1) out vec4 fragCoverage;
in vec2 vTex2;
uniform sampler2D uTexture1;
#else
out vec4 fragColor;
#endif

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
#ifdef LAYERED
  // Stage 1's layer, made as stage 0's is, over stage 0's: what drawing the two one after the other with SrcAlpha /
  // InvSrcAlpha gives, in colour and in the alpha written.
  vec4 tex1 = texture(uTexture1, vTex2);
  vec3 c1 = clamp(operation(uColorStage.x, argument(uColorStage.y, tex1, diffuse),
                            argument(uColorStage.z, tex1, diffuse)).rgb, 0.0, 1.0);
  float a1 = clamp(operation(uAlphaStage.x, argument(uAlphaStage.y, tex1, diffuse),
                             argument(uAlphaStage.z, tex1, diffuse)).a, 0.0, 1.0);
  // Each layer's alpha as 8 bits, as each of the two draws would hand it to the blend. (The colours too would leave
  // fewer pixels more than a level from the two draws', 0.07 % in place of 0.14 % of a frame mid-show, but make the
  // draw a fifth slower.)
  float a0 = floor(result.a * 255.0 + 0.5) / 255.0;
  a1 = floor(a1 * 255.0 + 0.5) / 255.0;
  fragColor = vec4(result.rgb * a0 * (1.0 - a1) + c1 * a1, a0 * a0 * (1.0 - a1) + a1 * a1);
  fragCoverage = vec4(1.0 - (1.0 - a0) * (1.0 - a1));
#else
  fragColor = result;
#endif
}
)";

}  // namespace

// The heads for the two narrower kinds define FIXED_VERTEX_KIND, which drops the three uniform
// declarations from the body; without it the constants of the same names would be declared twice
// and the shader would not compile.
std::string vertexShader(VertexKind kind) {
  const char* head = "#version 330 core\n";
  if (kind == VertexKind::Unlit)
    head =
        "#version 330 core\n#define FIXED_VERTEX_KIND\nconst bool uPreTransformed = false;\n"
        "const bool uLighting = false;\nconst int uVertexFog = 0;\n";
  // DIRECTIONAL_LIGHTS makes the loop take every light as type 3 without reading its real type, so
  // a point or spot light would be lit as a directional one. useProgram keeps such lights away
  // from this kind.
  if (kind == VertexKind::DirectionalLights)
    head =
        "#version 330 core\n#define FIXED_VERTEX_KIND\n#define DIRECTIONAL_LIGHTS\nconst bool uPreTransformed = "
        "false;\n"
        "const bool uLighting = true;\nconst int uVertexFog = 0;\n";
  // One side has to be a std::string: two plain character pointers cannot be joined with +.
  return head + std::string(kVertexShader);
}

// Brings arguments the pixel shader treats alike to one value, so that they give equal keys in
// useProgram. The shader tells only source 2, the texture, from the rest, which all read the
// diffuse colour: 1 becomes 0, 33 (32 + 1) becomes 32, and 18 (16 + 2) stays 18.
uint32_t canonicalArgument(uint32_t a) {
  // The mask 48 keeps the complement bit (16) and the alpha replicate bit (32). A value above 63
  // has bits the shader does not look at and is passed on as it is.
  return a > 63 ? a : (a & 48) | ((a & 15) == 2 ? 2 : 0);
}

// No FIXED_PIXEL_STATES here, so the pixel states stay uniforms and one program serves every
// combination of them.
std::string generalPixelShader() {
  return std::string(kFragmentHead) + kFragmentShader;
}

// Writes the key out as GLSL constants, which lets the compiler drop the branches this combination
// never takes. The alpha reference, the fog colour and the table fog's parameters are not in the
// key and stay uniforms, so they can change without another program.
std::string fixedPixelShader(const PixelStates& k) {
  // Large enough for any key: with ten digits for each number the text comes to some 350
  // characters. A longer head needs this checked again, since snprintf would cut it short without
  // a word.
  char head[512];
  // The order of the arguments has to follow the placeholders exactly. A colour stage of op 4 with
  // arguments 2 and 0 comes out as ivec3(4, 2, 0), which the shader works as texture x diffuse.
  std::snprintf(
      head, sizeof head,
      "#version 330 core\n#define FIXED_PIXEL_STATES\n%sconst bool uHasTexture = %s;\nconst bool uFlat = %s;\n"
      "const ivec3 uColorStage = ivec3(%u, %u, %u);\nconst ivec3 uAlphaStage = ivec3(%u, %u, %u);\n"
      "const int uAlphaFunc = %u;\nconst bool uFogOn = %s;\nconst int uTableFog = %u;\n",
      k.layer ? "#define LAYERED\n" : "", k.texture ? "true" : "false", k.flat ? "true" : "false", k.colorOp,
      k.colorArg1, k.colorArg2, k.alphaOp, k.alphaArg1, k.alphaArg2, k.alphaFunc, k.fogOn ? "true" : "false",
      k.tableFog);
  return head + std::string(kFragmentShader);
}

// Gives back a shader the caller must delete, or 0 with the compiler's log in error. A null error
// is allowed and drops the message.
GLuint compile(GLenum type, const char* source, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  // Starts as failure, so a status query that writes nothing is not taken for success.
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader compile failed: ") + log;
    // The failed shader goes here, since the 0 returned leaves the caller nothing to delete.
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
  // GL keeps a deleted shader alive for as long as it is attached to a program. Detached, it is
  // freed as soon as the caller deletes it, and the linked program does not need it any more.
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

// Compiles both stages and links them, and leaves only the program behind. It returns 0 when any
// step fails; error then tells of that step, as the later ones are not tried.
GLuint link(const char* vs, const char* fs, std::string* error) {
  GLuint v = compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
  // When the fragment shader fails, p is 0 but the function runs on, so that the vertex shader is
  // still deleted below.
  GLuint p = f ? linkShaders(v, f, error) : 0;
  glDeleteShader(v);
  if (f) glDeleteShader(f);
  return p;
}

}  // namespace gl

using namespace gl;

// A name the program lacks gives location -1: one turned into a constant by a fixed head, or one
// the compiler found unused. GL ignores a glUniform call on -1, so the same list of names serves
// every program.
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
  // For an array the bare name gives the location of element 0, from which a single call with a
  // count can fill all eight lights.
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

// Slot 0 is the general program and slot i takes entry i - 1 of kBuiltInPrograms, so slot 1 is
// built from entry 0. On success the new program is left in use in GL, and each caller has to put
// back the one it wants.
bool GlDevice::makeProgram(int i, std::string* error) {
  const VertexKind vertex = i == 0 ? VertexKind::General : kBuiltInPrograms[i - 1].vertex;
  const std::string fragment = i == 0 ? generalPixelShader() : fixedPixelShader(kBuiltInPrograms[i - 1].pixel);
  // The string vertexShader returns is a temporary, but it lives until the end of this whole
  // statement, so its characters stay valid throughout the link.
  const GLuint p = link(vertexShader(vertex).c_str(), fragment.c_str(), error);
  // Programs are made one at a time, far apart, so the compiler's working state need not stay in between: Mesa
  // keeps its library of built-in functions (some 3 MB) until told, and makes it again for the next compile at no
  // cost that shows in the link times.
  glReleaseShaderCompiler();
  // Nothing has been stored yet, so a failure changes neither the slot nor the program GL has in
  // use.
  if (!p) return false;
  programs_[i] = p;
  findUniforms(p, &programUniforms_[i]);
  // glUniform writes to the program in use, so this has to come before the sampler units are set.
  glUseProgram(p);
  glUniform1i(programUniforms_[i].texture, 0);
  if (i == kLayerProgram) {
    // Stage 1 samples as stage 0 does, on a unit of its own.
    glUniform1i(glGetUniformLocation(p, "uTexture1"), kStage1Unit);
    // A sampler is bound to a texture unit, not to a program, so the binding outlasts a change of
    // program. Both units share the one object, and a change to its parameters reaches both
    // layers.
    glBindSampler(kStage1Unit, sampler_);
  }
  return true;
}

// Links only slot 0. The built-in slots are filled later by makeBuiltInPrograms or, at first use,
// by useProgram.
bool GlDevice::initPrograms(std::string* error) {
  // The general program first: every draw can fall back on it, so it must link.
  static_assert(1 + kBuiltInProgramCount <= kMaxPrograms);
  // All the slots are allocated at once, so u_ can point into the array while other programs are
  // still being made.
  programUniforms_ = std::make_unique<Uniforms[]>(kMaxPrograms);
  programCount_ = 1 + kBuiltInProgramCount;
  if (!makeProgram(0, error)) return false;
  program_ = programs_[0];
  u_ = &programUniforms_[0];
  glUseProgram(program_);
  return true;
}

void GlDevice::makeBuiltInPrograms() {
  // Every built-in program at the start (but the lone cloud layer's, see its number), before anything is loaded: the
  // show draws with them from its first minute, and each compile holds several MB of Mesa's working memory for a
  // moment. Made here, on a small heap, that memory is reused by the loading; made on the first draws, it came on top
  // of everything loaded. One that fails leaves its draws to the general program (the same colours).
  for (int i = 1; i < programCount_; ++i)
    if (i != kOneCloudLayerProgram && !makeProgram(i, nullptr)) programFailed_[i] = true;
  // Each makeProgram that succeeds leaves its own program in use, so GL is set back here to the
  // one program_ and u_ stand for.
  glUseProgram(program_);
}

namespace {
// Stage 1 lays its texture over stage 0's, with its own coordinates (the layering program; nothing else reads stage 1).
bool layersTextures(const DeviceState& s) {
  // The layered shader samples stage 1 at the vertex's second coordinates, hence the test for
  // coordinate set 1 and for a vertex format that has it. The cast gives null for an empty stage
  // as well, so a stage without a texture never counts as a layer.
  return s.get(1, StageState::ColorOp) == kOpLayerOver && s.get(1, StageState::AlphaOp) == kOpLayerOver &&
         s.get(1, StageState::TexCoordIndex) == 1 && (s.fvf & kFvfTex2) != 0 &&
         dynamic_cast<const GlTexture*>(s.texture[1]) != nullptr;
}
}  // namespace

// Chooses the program for the state as it stands now and switches only when the choice differs
// from the one in use. States that cannot change the picture are zeroed in the key, so that more
// states match a built-in program.
void GlDevice::useProgram() {
  const uint32_t alphaOp = state_.get(0, StageState::AlphaOp);
  // A disabled alpha stage passes the diffuse alpha through and reads no arguments, so whatever
  // they were left at must not stand in the way of a match.
  const bool alphaUsed = alphaOp != kOpDisable;
  const bool test = state_.get(RenderState::AlphaTestEnable) != 0;
  const bool fog = state_.get(RenderState::FogEnable) != 0;
  // With the alpha test off the function is entered as 0, which the shader takes as no test: a
  // leftover function of 5 and one of 7 then give the same key. The fog table mode is treated
  // alike when fog is off.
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
                          fog ? state_.get(RenderState::FogTableMode) : 0u,
                          layersTextures(state_) ? 1u : 0u};
  VertexKind vertex = VertexKind::General;
  // Fog worked out per vertex needs uVertexFog, which the narrower vertex kinds fix at 0. Table
  // fog is worked out per pixel from the eye depth, which every kind passes on, so it does not
  // count here.
  const bool vertexFog =
      fog && state_.get(RenderState::FogTableMode) == kFogNone && state_.get(RenderState::FogVertexMode) != kFogNone;
  // Vertices already in screen space stay with the general kind too, because the others have
  // uPreTransformed fixed at false.
  if ((state_.fvf & kFvfXyzRhw) == 0 && !vertexFog) {
    vertex = VertexKind::Unlit;
    if (state_.get(RenderState::Lighting)) {
      vertex = VertexKind::DirectionalLights;
      // A single enabled light of another type is enough to need the general kind. With lighting
      // on and no light enabled the directional kind stands, and its loop then has only the
      // ambient and emissive terms to add to.
      for (int i = 0; i < kMaxLights; ++i)
        if (state_.lightEnabled[i] && state_.lights[i].type != kLightDirectional) vertex = VertexKind::General;
    }
  }
  const ProgramStates want{vertex, pixel};
  int use = 0;
  // With the built-in programs switched off the loop does not run at all and use stays 0. An entry
  // has to equal the key in both its vertex and its pixel part.
  for (int i = 1; builtInPrograms_ && i < programCount_; ++i)
    if (kBuiltInPrograms[i - 1] == want) use = i;
  if (use == currentProgram_) return;
  // This also has to come before makeProgram, which leaves its new program in use in GL.
  flush();  // the held-back draws belong to the program in use
  // A program not made at the start is linked at its first use. A failure is remembered, so the
  // compile is not tried again each time the same state comes up.
  if (use != 0 && !programs_[use] && !programFailed_[use] && !makeProgram(use, nullptr)) programFailed_[use] = true;
  if (programFailed_[use]) {  // would not link: the general program gives the same colours
    use = 0;
    // The general program may be in use already, for instance after an earlier fallback, and then
    // there is nothing to switch.
    if (use == currentProgram_) return;
  }
  // Asked before currentProgram_ is overwritten, because leaving the layer program has to mark the
  // blend as much as entering it does.
  if (use == kLayerProgram || currentProgram_ == kLayerProgram) dirtyFixed_ = true;  // its blend reads the coverage
  // The index, the GL program and the uniform locations have to change together: locations belong
  // to one program and mean nothing in another.
  currentProgram_ = use;
  program_ = programs_[use];
  u_ = &programUniforms_[use];
  glUseProgram(program_);
  // Each program keeps its own uniforms: bring this one's up to the state.
  dirtyTransforms_ = dirtyLighting_ = dirtyPixel_ = dirtyFormat_ = dirtyTexture_ = true;
}

// The answer is yes as long as no link has failed, even if the program is still to be made. The
// other programs never sample stage 1, so without this one two layers cannot go into one draw.
bool GlDevice::canLayerTextures() const {
  return builtInPrograms_ && !programFailed_[kLayerProgram];
}

// Speaks of the program chosen by the last useProgram, not of state set since then.
bool GlDevice::layeredProgram() const {
  return currentProgram_ == kLayerProgram;
}

// Nothing is switched or deleted here. The next useProgram takes the new setting into account, and
// programs already linked stay in their slots, so turning this on again does not compile them
// anew.
void GlDevice::setBuiltInPrograms(bool on) {
  builtInPrograms_ = on;
  dirtyPixel_ = true;
}

}  // namespace floeplay::gfx
