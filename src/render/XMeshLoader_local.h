// The mesh store's bridge to the X-file reader (private to the render layer).
#pragma once

#include <string>

#include "render/MeshRecord.h"

namespace floeplay {

// Reads an X file from the current folder into mesh: vertices, indices, one subset per material (faces sorted by
// material), the materials with ambient set to diffuse and their texture names. False on any failure.
bool readXMesh(const char* name, StaticMesh& mesh, std::string* error);
// Area-weighted face normals averaged at each vertex.
void recomputeMeshNormals(StaticMesh& mesh);

}  // namespace floeplay
