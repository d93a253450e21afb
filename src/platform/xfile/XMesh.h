// Meshes read from text X files ("xof 0302txt 0032", "0303", float size 32 or 64).
//
// The reader takes the frame hierarchy with its transforms, every Mesh with its normals, texture coordinates and
// material list, and merges all meshes of a file into one: 32-byte vertices, triangle lists of 16-bit indices,
// faces sorted by material so subset i draws the faces of material i. A position that needs different normals on
// different faces becomes several vertices. Binary and compressed files are refused with their own error kind.
// Every file is treated as hostile: a bad one is a load failure with a message, never a crash or a hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/GraphicsDevice.h"

namespace floeplay::xfile {

// Indices are 16-bit, so a mesh holds at most this many vertices.
constexpr uint32_t kMaxMeshVertices = 65535;
// Largest X file read from disk.
constexpr size_t kMaxXFileBytes = size_t(64) << 20;
// Deepest nesting of frames and data objects followed.
constexpr int kMaxNesting = 128;

struct XMaterial {
  gfx::Material material;  // diffuse = the file's face colour; specular, emissive, power; ambient left 0
  std::string texture;     // TextureFilename, empty when none
};

// Faces [faceStart, faceStart + faceCount) of the index list, using vertices [vertexStart, vertexStart +
// vertexCount).
struct XSubset {
  uint32_t faceStart = 0, faceCount = 0;
  uint32_t vertexStart = 0, vertexCount = 0;
};

struct XMesh {
  std::vector<gfx::MeshVertex> vertices;  // positions may be edited in place
  std::vector<uint16_t> indices;          // three per triangle
  std::vector<XSubset> subsets;           // one per material, in material order
  std::vector<XMaterial> materials;

  uint32_t faceCount() const { return static_cast<uint32_t>(indices.size() / 3); }
};

enum class XFileError {
  None,
  CannotRead,   // missing or unreadable file
  Unsupported,  // a binary or compressed X file
  Malformed,    // not an X file, or bad contents
};

struct XLoadError {
  XFileError kind = XFileError::None;
  std::string message;
};

// Reads an X file from disk or from memory. On failure returns false, leaves out empty and fills error.
bool loadXFile(const std::string& path, XMesh* out, XLoadError* error);
bool readXFile(const char* data, size_t size, XMesh* out, XLoadError* error);

// Replaces every vertex normal by the area-weighted mean of the normals of the faces using that vertex
// (clockwise faces, left-handed); a vertex with no area around it gets a zero normal.
void computeNormals(XMesh& mesh);

}  // namespace floeplay::xfile
