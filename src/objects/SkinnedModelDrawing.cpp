// Skinned drawing: rigid skinning and a single fixed directional light on the processor, strips and fans unrolled
// into a triangle list in the instance's vertex buffer, one fill and one draw per mesh.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "objects/SkinnedModel.h"
#include "objects/SkinnedModel_local.h"
#include "render/ViewVolume.h"

namespace floeplay {

using namespace mdl;

namespace {

// Out of 255: a shaded normal gets between 32 and 32 + 192 = 224, so it is neither fully black nor
// fully lit.
constexpr float kAmbientLight = 32;
constexpr float kShadeLight = 192;
constexpr float kFlatShade = 0.8f;
constexpr float kLightDirection[3] = {0, 0, -1};  // model space
constexpr float kLightColour = 1;
constexpr float kStandUpTurn = 1.57f;  // radians; a quarter turn as the models were made, not pi/2

// Overwritten as drawing proceeds: boneLight once per draw call, transformed and light for each
// submodel, group for each strip or fan. Nothing here outlives the step that filled it.
struct DrawScratch {
  float transformed[kMaxSubmodelVertices][3];  // model space
  float light[kMaxSubmodelNormals];            // grey 0..1 per normal
  float boneLight[kMaxBones][3];               // the light direction in each bone's space
  gfx::WorldVertex group[kMaxGroupVertices];
};
DrawScratch gDraw;

BoundTextureHook gBoundHook = nullptr;

// Both n and dir must be in the same bone's space. dir is the way the light travels, so a positive
// dot product means the surface faces away from the light and loses brightness: c = 1 gives 32 /
// 255 = 0.125, c <= 0 gives 224 / 255 = 0.878. Flat-shaded textures ignore the normal and get (32
// + 153.6) / 255 = 0.728.
float lightValue(const float n[3], const float dir[3], int flags) {
  float illum = kAmbientLight;
  if (flags & kTexFlatShade) {
    illum += kShadeLight * kFlatShade;
  } else {
    float c = n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2];
    if (c > 1) c = 1;
    illum += kShadeLight;
    if (c > 0) illum -= kShadeLight * c;
    if (illum < 0) illum = 0;
  }
  if (illum > 255) illum = 255;
  return illum / 255;
}

uint32_t greyOf(float light) {
  uint32_t g = static_cast<uint32_t>(skinned::truncClamped(light * 200 + 55, 0, 1 << 30)) & 0xFF;
  return 0xFF000000u | (g << 16) | (g << 8) | g;
}

}  // namespace

void setBoundTextureHook(BoundTextureHook hook) {
  gBoundHook = hook;
}

Matrix4 SkinnedModel::worldMatrix() const {
  // The turns are made on a copy, so the instance's own frame stays as the game set it. The second
  // turn uses the forward axis as the first one left it; swapping them gives another orientation.
  MotionFrame turned = frame;
  turned.rotateAbout(turned.right, kStandUpTurn);
  turned.rotateAbout(turned.forward, kStandUpTurn);
  Matrix4 rows;
  // The axes and the position fill the rows, so the translation sits in the fourth row, and
  // scaling is the left factor.
  const Vec3* basis[4] = {&turned.right, &turned.up, &turned.forward, &turned.position};
  for (int r = 0; r < 4; ++r) {
    rows.m[r][0] = basis[r]->x;
    rows.m[r][1] = basis[r]->y;
    rows.m[r][2] = basis[r]->z;
    rows.m[r][3] = r == 3 ? 1 : 0;
  }
  return matrixMultiply(matrixScaling(scale.x, scale.y, scale.z), rows);
}

void SkinnedModel::draw(gfx::GraphicsDevice& device, const ModelTextureCache& textures) {
  if (!entry_ || !vertexBuffer_) return;
  const Matrix4 world = worldMatrix();
  device.setTransform(gfx::Transform::World, world);
  const Image& m = main();
  int parts = readI32(m, kHdrBodyPartCount);
  if (parts == 0) return;
  // Has to precede the loop below and drawSubmodel, as both read the bone matrices from the shared
  // scratch.
  computePose();
  skinned::PoseScratch& pose = skinned::poseScratch();
  int bones = readI32(m, kHdrBoneCount);
  for (int b = 0; b < bones; ++b) {
    for (int i = 0; i < 3; ++i) {
      // Multiplies by the transposed rotation, which takes the model-space light into the bone's
      // space. Normals can then be lit as stored, with one rotation per bone instead of one per
      // normal.
      gDraw.boneLight[b][i] = kLightDirection[0] * pose.bones[b].m[0][i] + kLightDirection[1] * pose.bones[b].m[1][i] +
                              kLightDirection[2] * pose.bones[b].m[2][i];
    }
  }
  int64_t partsAt = readI32(m, kHdrBodyPartOffset);
  for (int p = 0; p < parts; ++p) {
    int64_t at = partsAt + int64_t{p} * kBodyPartSize;
    drawSubmodel(device, textures, readI32(m, at + kBodySubmodelOffset) + int64_t{shownSubmodel(p)} * kSubmodelSize,
                 world);
  }
  // Keeps later drawing that sets no world matrix of its own from being placed by this model's.
  device.setTransform(gfx::Transform::World, Matrix4::identity());
}

void SkinnedModel::drawSubmodel(gfx::GraphicsDevice& device, const ModelTextureCache& cache, int64_t sub,
                                const Matrix4& world) {
  const Image& m = main();
  const Image& t = textures();
  const skinned::PoseScratch& pose = skinned::poseScratch();
  int families = readI32(t, kHdrSkinFamilyCount);
  int refs = readI32(t, kHdrSkinRefCount);
  // A skin outside the file's families falls back to family 0.
  int family = skin_ >= 1 && skin_ < families ? skin_ : 0;
  // The skin table holds one row of 16-bit texture indices per family. With 4 refs, family 1
  // starts 8 bytes in; a mesh's skin ref picks the entry in that row, which in turn picks the
  // texture record.
  int64_t skinRow = readI32(t, kHdrSkinOffset) + int64_t{family} * refs * 2;
  int64_t texBase = readI32(t, kHdrTextureOffset);
  auto textureOf = [&](int64_t mesh) {
    return texBase + int64_t{readI16(t, skinRow + 2 * readI32(m, mesh + kMeshSkinRef))} * kTextureSize;
  };

  // Vertices into model space, and the box they span as drawn (y turned over).
  int vertices = readI32(m, sub + kSubVertexCount);
  int64_t vbones = readI32(m, sub + kSubVertexBoneOffset), verts = readI32(m, sub + kSubVertexOffset);
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int i = 0; i < vertices; ++i) {
    // One byte per vertex names the single bone that moves it.
    const BoneMatrix& bm = pose.bones[readU8(m, vbones + i)];
    float v[3];
    std::memcpy(v, m.data() + verts + int64_t{i} * 12, 12);
    float* p = gDraw.transformed[i];
    for (int r = 0; r < 3; ++r) p[r] = bm.m[r][0] * v[0] + bm.m[r][1] * v[1] + bm.m[r][2] * v[2] + bm.m[r][3];
    // Must use the same flip as the vertices written below, or the visibility test would judge a
    // mirrored box.
    const float drawn[3] = {p[0], -p[1], p[2]};
    for (int r = 0; r < 3; ++r) {
      // The first vertex seeds the box; otherwise the model origin would always count as part of
      // it.
      lo[r] = i == 0 ? drawn[r] : std::min(lo[r], drawn[r]);
      hi[r] = i == 0 ? drawn[r] : std::max(hi[r], drawn[r]);
    }
  }
  // A submodel out of view skips its lighting, its triangles and its draws; every state is still set as drawing
  // sets it, so what is drawn after sees the same device.
  const bool outOfView =
      vertices > 0 && outsideCullingVolume(world, Vec3{lo[0], lo[1], lo[2]}, Vec3{hi[0], hi[1], hi[2]});

  // Light values: the meshes take the submodel's normals consecutively.
  int meshes = readI32(m, sub + kSubMeshCount);
  int64_t meshBase = readI32(m, sub + kSubMeshOffset);
  int64_t nbones = readI32(m, sub + kSubNormalBoneOffset), norms = readI32(m, sub + kSubNormalOffset);
  // Runs on across meshes: if the first has 10 normals, the second starts at index 10. The draw
  // commands index light by this submodel-wide number, while the flags come from each mesh's own
  // texture.
  int normal = 0;
  for (int k = 0; k < meshes && !outOfView; ++k) {
    int64_t mesh = meshBase + int64_t{k} * kMeshSize;
    int flags = readI32(t, textureOf(mesh) + kTexFlags);
    int count = readI32(m, mesh + kMeshNormalCount);
    for (int j = 0; j < count; ++j, ++normal) {
      float n[3];
      std::memcpy(n, m.data() + norms + int64_t{normal} * 12, 12);
      gDraw.light[normal] = lightValue(n, gDraw.boneLight[readU8(m, nbones + normal)], flags) * kLightColour;
    }
  }

  // Counts across the whole submodel. Each mesh writes behind the previous mesh's range and draws
  // from 3 * first, so the write position and the draw start must stay in step.
  int triangles = 0;
  for (int k = 0; k < meshes; ++k) {
    int64_t mesh = meshBase + int64_t{k} * kMeshSize;
    int64_t tex = textureOf(mesh);
    int first = triangles;
    if (!outOfView) {
      auto* out = static_cast<gfx::WorldVertex*>(vertexBuffer_->lock());
      float scaleU = 1.0f / static_cast<float>(readI32(t, tex + kTexWidth));
      float scaleV = 1.0f / static_cast<float>(readI32(t, tex + kTexHeight));
      int flags = readI32(t, tex + kTexFlags);
      if (!(flags & kTexHidden)) {
        int64_t cmd = readI32(m, mesh + kMeshCommandOffset);
        // Each group opens with a 16-bit count: positive for a strip, negative for a fan, zero to
        // end the list. Its vertices follow as four 16-bit values: vertex index, normal index and
        // the texture position in texels.
        for (int n = readI16(m, cmd); n != 0; n = readI16(m, cmd)) {
          cmd += 2;
          bool fan = n < 0;
          int count = fan ? -n : n;
          for (int i = 0; i < count; ++i, cmd += kCommandVertexSize) {
            const float* p = gDraw.transformed[readI16(m, cmd)];
            gfx::WorldVertex& v = gDraw.group[i];
            v.x = p[0];
            v.y = -p[1];
            v.z = p[2];
            v.color = greyOf(gDraw.light[readI16(m, cmd + 2)]);
            // Texels to texture fractions: 64 on a texture 128 wide gives 0.5.
            v.u = readI16(m, cmd + 4) * scaleU;
            v.v = readI16(m, cmd + 6) * scaleV;
          }
          // cmd is already past this group's vertices, so skipping it still lands on the next
          // count.
          if (count < 3) continue;
          // The file's limits keep a submodel within the buffer; this only guards the buffer itself.
          if ((triangles + count - 2) * 3 > kVertexCapacity) continue;
          const gfx::WorldVertex* g = gDraw.group;
          auto put = [&](int a, int b, int c) {
            gfx::WorldVertex* o = out + triangles * 3;
            o[0] = g[a];
            o[1] = g[b];
            o[2] = g[c];
            ++triangles;
          };
          if (fan) {
            // Five vertices give (1,2,0), (2,3,0), (3,4,0), all sharing vertex 0.
            for (int j = 0; j + 2 < count; ++j) put(j + 1, j + 2, 0);
          } else {
            // Even triangles first, then the odd ones with two corners exchanged, because a
            // strip's winding alternates and a list needs one facing throughout. Five vertices
            // give (1,2,0), (3,4,2), then (1,3,2).
            for (int j = 0; j + 2 < count; j += 2) put(j + 1, j + 2, j);
            for (int j = 1; j + 2 < count; j += 2) put(j, j + 2, j + 1);
          }
        }
      }
      vertexBuffer_->unlock();
    }

    device.setRenderState(gfx::RenderState::Lighting, 0);
    device.setVertexFormat(gfx::kFvfWorldQuad);
    device.setStreamSource(vertexBuffer_.get(), sizeof(gfx::WorldVertex));
    device.setRenderState(gfx::RenderState::AlphaTestEnable, 0);
    device.setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    device.setRenderState(gfx::RenderState::ShadeMode, gfx::kShadeGouraud);
    device.setTextureStageState(0, gfx::StageState::MipFilter, gfx::kFilterLinear);
    device.setTextureStageState(0, gfx::StageState::MinFilter, gfx::kFilterLinear);
    device.setTextureStageState(0, gfx::StageState::MagFilter, gfx::kFilterLinear);
    device.setRenderState(gfx::RenderState::ZWriteEnable, 1);
    device.setRenderState(gfx::RenderState::ZEnable, 1);
    const char* texName = reinterpret_cast<const char*>(t.data() + tex + kTexName);
    // The length is capped at the field size, since a name filling the field may have no
    // terminator.
    device.setTexture(0, cache.find(std::string_view(texName, strnlen(texName, kTexNameSize))));
    if (gBoundHook) gBoundHook(texName);
    device.setRenderState(gfx::RenderState::DitherEnable, 1);
    device.setRenderState(gfx::RenderState::DiffuseMaterialSource, gfx::kSourceColor1);
    device.setRenderState(gfx::RenderState::AmbientMaterialSource, gfx::kSourceColor1);
    device.setRenderState(gfx::RenderState::ColorVertex, 1);
    // The texture is multiplied by the vertex grey, which is how the light computed above reaches
    // the screen.
    device.setTextureStageState(0, gfx::StageState::ColorOp, gfx::kOpModulate);
    device.setTextureStageState(0, gfx::StageState::ColorArg1, gfx::kArgTexture);
    device.setTextureStageState(0, gfx::StageState::ColorArg2, gfx::kArgDiffuse);
    device.setTextureStageState(0, gfx::StageState::AlphaOp, gfx::kOpDisable);
    if (!outOfView) device.drawPrimitive(gfx::Primitive::TriangleList, 3 * first, triangles - first);
  }
}

}  // namespace floeplay
