#include "render/XMeshLoader_local.h"

namespace floeplay {

bool readXMesh(const char*, StaticMesh&, std::string* error) {
  if (error) *error = "no X-file reader";
  return false;
}

void recomputeMeshNormals(StaticMesh&) {}

}  // namespace floeplay
