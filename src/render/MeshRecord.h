// Static X-file meshes. Each distinct file is loaded once into the mesh store; any number of MeshRecord instances
// share its geometry, materials and textures and add their own placement, scale, opacity and texture addressing.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/Vec3.h"
#include "platform/gfx/GraphicsDevice.h"
#include "render/MotionFrame.h"

namespace floeplay {

constexpr int kMeshStoreCapacity = 100;
constexpr int kMeshNameBytes = 52;
constexpr float kMeshLoadTurn = 3.14f;  // radians about y, applied to every mesh at load (not quite pi)

// The geometry, materials and textures of one X file; owned by its store entry, shared by instances.
struct StaticMesh {
  struct Subset {
    uint32_t startIndex = 0;
    uint32_t triangleCount = 0;
  };
  // As turned at load, with recomputed normals; emptied once the buffers below hold them (the device keeps what it
  // needs, and a device reset loads the file again).
  std::vector<gfx::MeshVertex> vertices;
  std::vector<uint16_t> indices;
  Vec3 boundsMin, boundsMax;                            // of the turned vertices; both 0 when there are none
  std::vector<Subset> subsets;                          // one per material
  std::vector<gfx::Material> materials;                 // the file's, with ambient = diffuse
  std::vector<std::string> textureNames;                // per material; empty when it names none
  std::vector<std::unique_ptr<gfx::Texture>> textures;  // per material; null when the image did not load
  std::unique_ptr<gfx::VertexBuffer> vertexBuffer;
  std::unique_ptr<gfx::IndexBuffer> indexBuffer;

  uint32_t materialCount() const { return static_cast<uint32_t>(materials.size()); }
};

class MeshRecord {
 public:
  MeshRecord() { initInstance(); }
  // The instance defaults: no mesh, grey draw material, scale 1, visible, opaque, mirrored addressing.
  void initInstance();
  // Shares the store entry for name, loading the file first when it is not in the store.
  void attach(const char* name);
  void draw(gfx::GraphicsDevice& device);

  const char* name() const { return name_.data(); }
  const StaticMesh* mesh() const { return mesh_.get(); }

  gfx::Material drawMaterial;
  MotionFrame frame;
  Vec3 scale{1, 1, 1};
  uint8_t visible = 1;
  float opacity = 1.0f;
  uint32_t addressMode = gfx::kAddressMirror;

 private:
  std::shared_ptr<StaticMesh> mesh_;
  std::array<char, kMeshNameBytes> name_{};
};

// The world matrix of a placement: scale, then the frame's rotation, then its position.
Matrix4 worldMatrix(const MotionFrame& frame, const Vec3& scale);

class MeshStore {
 public:
  // Releases every entry and starts afresh with none loaded; meshes load through device from then on.
  void rebuild(gfx::GraphicsDevice* device);
  // Releases every entry (device-object deletion).
  void release();
  int count() const { return static_cast<int>(entries_.size()); }
  // The entry for name, loading it first when it is not in the store. A file that cannot be read ends the
  // program with "Error read X file   " and the name.
  std::shared_ptr<StaticMesh> acquire(const char* name);

 private:
  struct Entry {
    std::array<char, kMeshNameBytes> name{};
    std::shared_ptr<StaticMesh> mesh;
  };
  std::vector<Entry> entries_;
  gfx::GraphicsDevice* device_ = nullptr;
};

MeshStore& meshStore();

// The file name of the texture that mesh and skinned-model drawing last bound to stage 0. Mesh drawing skips
// binding a subset's texture when its name is the one remembered.
const char* lastBoundTextureName();
void rememberBoundTexture(const char* name);
// The sky, the water and the sprites bind textures of their own, so the scene forgets the remembered name at the
// start of every mesh pass; the next subset then binds its texture whatever its name (an empty one included).
void forgetBoundTexture();

}  // namespace floeplay
