/*
 * Moves the arrays of a parsed X file into a StaticMesh, and lends them back to the reader's
 * library to recompute normals.
 */
#include "render/XMeshLoader_local.h"

#include "platform/xfile/XMesh.h"

namespace floeplay {

bool readXMesh(const char* name, StaticMesh& mesh, std::string* error) {
  xfile::XMesh x;
  xfile::XLoadError err;
  if (!xfile::loadXFile(name, &x, &err)) {
    if (error) *error = err.message;
    return false;
  }
  mesh.vertices = std::move(x.vertices);
  mesh.indices = std::move(x.indices);
  mesh.subsets.clear();
  mesh.materials.clear();
  mesh.textureNames.clear();
  for (size_t k = 0; k < x.materials.size(); ++k) {
    gfx::Material m = x.materials[k].material;
    m.ambient = m.diffuse;
    mesh.materials.push_back(m);
    mesh.textureNames.push_back(x.materials[k].texture);
    StaticMesh::Subset s;
    // A material without a matching subset gets a default one, which keeps subsets, materials and
    // textureNames parallel.
    if (k < x.subsets.size()) {
      // A face has three indices, so face 10 starts at index 30.
      s.startIndex = x.subsets[k].faceStart * 3;
      s.triangleCount = x.subsets[k].faceCount;
    }
    mesh.subsets.push_back(s);
  }
  return true;
}

void recomputeMeshNormals(StaticMesh& mesh) {
  // The reader's normal computation works on its own mesh type; lend it ours for the call.
  xfile::XMesh x;
  x.vertices = std::move(mesh.vertices);
  x.indices = std::move(mesh.indices);
  xfile::computeNormals(x);
  // The moves above took the arrays out of mesh; it is usable again only once both are back.
  mesh.vertices = std::move(x.vertices);
  mesh.indices = std::move(x.indices);
}

}  // namespace floeplay
