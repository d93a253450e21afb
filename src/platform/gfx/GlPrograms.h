// The programs that stand in for the fixed-function pipeline: the general one, which reads every state from its
// uniforms, and the built-in ones, the same text with one combination of states made constants (llvmpipe works
// every branch of a shader for every fragment, so the combinations the scene draws with nearly all the time get
// programs of their own). Also compiling and linking, and where each program keeps its uniforms.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay::gfx::gl {

// The pixel states a program can have built in. llvmpipe works every branch of a shader for every fragment, so
// the combinations the scene draws with nearly all the time get programs of their own with these states as
// constants; any other combination goes to the general program, which gives the same colours.
struct PixelStates {
  uint32_t texture, flat, colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, alphaFunc, fogOn, tableFog;
  uint32_t layer;  // 1: stage 1 lays its texture over stage 0's result (kOpLayerOver), premultiplied
  bool operator==(const PixelStates&) const = default;
};

// Texture times diffuse colour, with each of the alpha operations the scene uses (disabled, the texture's alpha,
// modulate, modulate twice) and the brighter twice-modulated colour of the sprites; no alpha test, no fog.
constexpr PixelStates textureTimesDiffuse(uint32_t colorOp, uint32_t alphaOp) {
  const bool alpha = alphaOp != kOpDisable;
  return {1, 0, colorOp, kArgTexture, kArgDiffuse, alphaOp, alpha ? kArgTexture : 0u, 0, 0, 0, 0, 0};
}
// The sky's two cloud layers in one draw: each the texture twice-modulated by the diffuse colour, alpha modulated,
// the second laid over the first.
constexpr PixelStates cloudLayers() {
  PixelStates k = textureTimesDiffuse(kOpModulate2x, kOpModulate);
  k.layer = 1;
  return k;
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
inline constexpr ProgramStates kBuiltInPrograms[] = {
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate, kOpDisable)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate, kOpSelectArg1)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate, kOpModulate)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate, kOpModulate2x)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate2x, kOpModulate)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate2x, kOpModulate2x)},
    {VertexKind::Unlit, textureTimesDiffuse(kOpModulate2x, kOpModulate4x)},
    {VertexKind::DirectionalLights, textureTimesDiffuse(kOpModulate, kOpDisable)},
    {VertexKind::Unlit, cloudLayers()},
};
inline constexpr int kBuiltInProgramCount = sizeof kBuiltInPrograms / sizeof kBuiltInPrograms[0];
// The program number (1 + its place above) of the one that lays two textures.
inline constexpr int kLayerProgram = kBuiltInProgramCount;
static_assert(kBuiltInPrograms[kLayerProgram - 1].pixel.layer == 1);
// The program of one cloud layer drawn on its own: the show draws both layers at once with the layering program,
// so this one serves only a sky in two draws (where the layering program will not link, and the capture's
// comparison). It is made on its first draw instead of at the start, and the 1 MB Mesa keeps for a program is not
// held for nothing.
inline constexpr int kOneCloudLayerProgram = 5;
static_assert(kBuiltInPrograms[kOneCloudLayerProgram - 1] ==
              ProgramStates{VertexKind::Unlit, textureTimesDiffuse(kOpModulate2x, kOpModulate)});

// The vertex shader for a kind of vertex; the general fragment shader; the fragment shader with states fixed.
std::string vertexShader(VertexKind kind);
std::string generalPixelShader();
std::string fixedPixelShader(const PixelStates& k);
// The same argument to the shader: the diffuse colour and the current colour are one on stage 0.
uint32_t canonicalArgument(uint32_t a);

// A compiled shader, a program linked from compiled shaders (which stay the caller's), a program from sources;
// 0 on failure, with the log in error.
GLuint compile(GLenum type, const char* source, std::string* error);
GLuint linkShaders(GLuint v, GLuint f, std::string* error);
GLuint link(const char* vs, const char* fs, std::string* error);

}  // namespace floeplay::gfx::gl
