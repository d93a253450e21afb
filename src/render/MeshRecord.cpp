/*
 * Loads static meshes once by name, prepares them for the device and draws placed instances of
 * them. A record's attach asks the store for a mesh; a miss reads the file, loads its textures,
 * turns the geometry and uploads it, and the result is then shared through shared pointers. The
 * store needs rebuild with a device before the first load. Drawing also shares one remembered
 * texture name, which saves repeated binds across subsets and records alike.
 */
#include "render/MeshRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Matrix4d.h"
#include "render/MediaFolder.h"
#include "render/TextureCache.h"
#include "render/ViewVolume.h"
#include "render/XMeshLoader_local.h"

namespace floeplay {

namespace {
MeshStore gMeshStore;
std::array<char, kMeshNameBytes> gLastBoundTexture{};
// False until something is remembered and again after forgetBoundTexture: then no name matches, not even "".
bool gBoundTextureKnown = false;

gfx::Material greyMaterial() {
  gfx::Material m;
  m.diffuse = m.ambient = {0.5f, 0.5f, 0.5f, 1.0f};
  return m;
}

gfx::Material whiteMaterial() {
  gfx::Material m;
  m.diffuse = m.ambient = {1, 1, 1, 1};
  return m;
}

void copyName(std::array<char, kMeshNameBytes>& dst, const char* src) {
  // Keeps at most 51 characters and always ends with a zero; a null source becomes the empty name.
  std::snprintf(dst.data(), dst.size(), "%s", src ? src : "");
}

// Turns the geometry half a turn about y, recomputes the normals and uploads it.
void prepare(StaticMesh& mesh, gfx::GraphicsDevice& device) {
  // The angle is 3.14, so a vertex at x = 1 ends close to x = -1 with about 0.0016 left over on z.
  const Matrix4d turn = Matrix4d::rotationAboutAxis(Vec3{0, 1, 0}, kMeshLoadTurn);
  for (gfx::MeshVertex& v : mesh.vertices) {
    const Vec3 p = turn.transformPoint(Vec3{v.x, v.y, v.z});
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
  }
  // Only positions were turned above, so the normals must be rebuilt here, before the vertices are
  // copied to the device.
  recomputeMeshNormals(mesh);
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const gfx::MeshVertex& v = mesh.vertices[i];
    const Vec3 p{v.x, v.y, v.z};
    // The first vertex seeds both corners. Starting from the zero defaults would stretch the box
    // to the origin: x values 5 and 8 must give 5..8, not 0..8.
    mesh.boundsMin = i == 0 ? p
                            : Vec3{std::min(mesh.boundsMin.x, p.x), std::min(mesh.boundsMin.y, p.y),
                                   std::min(mesh.boundsMin.z, p.z)};
    mesh.boundsMax = i == 0 ? p
                            : Vec3{std::max(mesh.boundsMax.x, p.x), std::max(mesh.boundsMax.y, p.y),
                                   std::max(mesh.boundsMax.z, p.z)};
  }
  if (!mesh.vertices.empty()) {
    mesh.vertexBuffer =
        device.createVertexBuffer(static_cast<uint32_t>(mesh.vertices.size() * sizeof(gfx::MeshVertex)), gfx::kFvfMesh);
    if (mesh.vertexBuffer) {
      std::memcpy(mesh.vertexBuffer->lock(), mesh.vertices.data(), mesh.vertices.size() * sizeof(gfx::MeshVertex));
      mesh.vertexBuffer->unlock();
    }
  }
  if (!mesh.indices.empty()) {
    mesh.indexBuffer = device.createIndexBuffer(static_cast<uint32_t>(mesh.indices.size()));
    if (mesh.indexBuffer) {
      std::memcpy(mesh.indexBuffer->lock(), mesh.indices.data(), mesh.indices.size() * sizeof(uint16_t));
      mesh.indexBuffer->unlock();
    }
  }
  // Drawing reads the buffers only.
  if (mesh.vertexBuffer) std::vector<gfx::MeshVertex>().swap(mesh.vertices);
  // Swapping with an empty vector gives the memory back, which clear() need not do. Each copy goes
  // only if its own buffer was created.
  if (mesh.indexBuffer) std::vector<uint16_t>().swap(mesh.indices);
}
}  // namespace

MeshStore& meshStore() {
  return gMeshStore;
}
const char* lastBoundTextureName() {
  return gLastBoundTexture.data();
}
void rememberBoundTexture(const char* name) {
  copyName(gLastBoundTexture, name);
  gBoundTextureKnown = true;
}
void forgetBoundTexture() {
  gLastBoundTexture.fill(0);
  gBoundTextureKnown = false;
}

// A look-at matrix from the origin takes world directions into the frame's axes, so its inverse is
// the rotation that places the mesh. If it cannot be inverted, the mesh is drawn unrotated.
// Scaling comes first so that it does not touch the position: with scale 2, an unturned frame and
// position (10, 0, 0), the point (1, 0, 0) lands at x = 12, not 22.
Matrix4 worldMatrix(const MotionFrame& frame, const Vec3& scale) {
  const float eye[3] = {0, 0, 0};
  const float at[3] = {frame.forward.x, frame.forward.y, frame.forward.z};
  const float up[3] = {frame.up.x, frame.up.y, frame.up.z};
  Matrix4 rotation;
  const Matrix4 view = matrixLookAtLH(eye, at, up);
  if (!matrixInverse(view, &rotation)) rotation = Matrix4::identity();
  return matrixMultiply(matrixMultiply(matrixScaling(scale.x, scale.y, scale.z), rotation),
                        matrixTranslation(frame.position.x, frame.position.y, frame.position.z));
}

void MeshStore::rebuild(gfx::GraphicsDevice* device) {
  release();
  device_ = device;
  entries_.reserve(kMeshStoreCapacity);
}

void MeshStore::release() {
  // Drops the store's shares only. A record that is still attached keeps its mesh and buffers
  // alive until it attaches again or is reset.
  entries_.clear();
}

std::shared_ptr<StaticMesh> MeshStore::acquire(const char* name) {
  for (const Entry& e : entries_)
    if (std::strncmp(e.name.data(), name, kMeshNameBytes) == 0) return e.mesh;

  std::string message = std::string("Error read X file   ") + name;
  // Checked after the lookup, so a mesh already stored is still handed out when the store is full.
  // fatalExit does not return, so device_ is set from here on.
  if (!device_ || count() >= kMeshStoreCapacity) fatalExit("Error", message.c_str());
  Entry e;
  copyName(e.name, name);
  auto mesh = std::make_shared<StaticMesh>();
  {
    // The scope lasts through the texture loads too, so image names in the file are looked up from
    // "xfiles", not from "textures".
    MediaFolderScope folder("xfiles");
    std::string error;
    if (!readXMesh(e.name.data(), *mesh, &error)) fatalExit("Error", message.c_str());
    // Sized up front so that textures[k] exists for every material; one that names no image keeps
    // a null texture.
    mesh->textures.resize(mesh->materials.size());
    for (size_t k = 0; k < mesh->materials.size(); ++k) {
      if (!mesh->textureNames[k].empty()) mesh->textures[k] = loadTextureFile(*device_, mesh->textureNames[k].c_str());
    }
    prepare(*mesh, *device_);
  }
  e.mesh = mesh;
  // Stored last, once the mesh is fully prepared, so a lookup cannot find a half-loaded entry.
  entries_.push_back(std::move(e));
  return mesh;
}

void MeshRecord::initInstance() {
  mesh_.reset();
  name_.fill(0);
  drawMaterial = greyMaterial();
  frame.reset();
  scale = Vec3{1, 1, 1};
  visible = 1;
  opacity = 1.0f;
  addressMode = gfx::kAddressMirror;
}

void MeshRecord::attach(const char* name) {
  // A failed load ends the process inside acquire, so the record has a mesh once this returns. Any
  // mesh it held before is let go.
  mesh_ = meshStore().acquire(name);
  copyName(name_, name);
}

void MeshRecord::draw(gfx::GraphicsDevice& device) {
  using gfx::RenderState;
  using gfx::StageState;
  if (!visible) return;
  const Matrix4 world = worldMatrix(frame, scale);
  device.setTransform(gfx::Transform::World, world);
  device.setTextureStageState(0, StageState::ColorArg1, gfx::kArgTexture);
  device.setTextureStageState(0, StageState::AlphaArg1, gfx::kArgTexture);
  device.setRenderState(RenderState::Lighting, 1);
  const StaticMesh* m = mesh_.get();
  // Without a mesh, both buffers and a material the loop is skipped, but the states set above and
  // the resets at the end still reach the device.
  if (m && m->vertexBuffer && m->indexBuffer && m->materialCount() > 0) {
    // Out of view, every state is still set as drawing sets it, so what is drawn after sees the same device;
    // only the triangles are left out.
    const bool outOfView = outsideCullingVolume(world, m->boundsMin, m->boundsMax);
    for (uint32_t k = 0; k < m->materialCount() && k < m->subsets.size(); ++k) {
      // Every subset is drawn with the record's own material, its alpha taken from opacity; the
      // file's materials serve here only for their count.
      drawMaterial.diffuse.a = opacity;
      device.setMaterial(drawMaterial);
      // A subset that names no texture draws untextured.
      const std::string& tex = m->textureNames[k];
      // Compares names, not texture objects: subsets naming "a", "a" and "b" in turn bind twice. A
      // name longer than 51 characters is remembered shortened, never matches and so is bound each
      // time.
      if (!gBoundTextureKnown || tex != lastBoundTextureName()) {
        device.setTexture(0, m->textures[k].get());
        rememberBoundTexture(tex.c_str());
      }
      device.setRenderState(RenderState::AlphaBlendEnable, 0);
      // Blending is set for each subset from opacity alone: 1 draws opaque, 0.5 blends.
      if (opacity < 1) device.setRenderState(RenderState::AlphaBlendEnable, 1);
      device.setTextureStageState(0, StageState::MipFilter, gfx::kFilterLinear);
      device.setTextureStageState(0, StageState::MinFilter, gfx::kFilterLinear);
      device.setTextureStageState(0, StageState::MagFilter, gfx::kFilterLinear);
      device.setTextureStageState(0, StageState::AlphaArg1, gfx::kArgDiffuse);
      device.setTextureStageState(0, StageState::ColorOp, gfx::kOpModulate);
      device.setRenderState(RenderState::ShadeMode, gfx::kShadeGouraud);
      device.setTextureStageState(0, StageState::AddressU, addressMode);
      device.setTextureStageState(0, StageState::AddressV, addressMode);
      device.setRenderState(RenderState::DiffuseMaterialSource, gfx::kSourceColor1);
      device.setRenderState(RenderState::AmbientMaterialSource, gfx::kSourceColor1);
      device.setRenderState(RenderState::ColorVertex, 1);
      device.setTextureStageState(0, StageState::ColorOp, gfx::kOpModulate);
      device.setTextureStageState(0, StageState::ColorArg1, gfx::kArgTexture);
      device.setTextureStageState(0, StageState::ColorArg2, gfx::kArgDiffuse);
      device.setTextureStageState(0, StageState::AlphaOp, gfx::kOpDisable);
      device.setRenderState(RenderState::DitherEnable, 1);
      // The subset itself, as the platform's mesh draws it.
      device.setVertexFormat(gfx::kFvfMesh);
      device.setStreamSource(m->vertexBuffer.get(), sizeof(gfx::MeshVertex));
      device.setIndices(m->indexBuffer.get());
      const StaticMesh::Subset& s = m->subsets[k];
      // An empty subset still sets its states and texture, so the remembered name stays true to
      // what is bound.
      if (s.triangleCount > 0 && !outOfView)
        device.drawIndexedPrimitive(gfx::Primitive::TriangleList, 0, s.startIndex, s.triangleCount);
    }
  }
  // World transform, material and dithering are put back so later drawing does not inherit this
  // placement or opacity. Lighting, blending, filters and addressing keep the values set here.
  device.setTransform(gfx::Transform::World, Matrix4::identity());
  device.setMaterial(whiteMaterial());
  device.setRenderState(RenderState::DitherEnable, 0);
}

}  // namespace floeplay
