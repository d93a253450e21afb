// Feeds arbitrary bytes to the text X-file reader and checks what it accepts.
#include <cstddef>
#include <cstdint>

#include "platform/xfile/XMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace floeplay::xfile;
  XMesh mesh;
  XLoadError error;
  if (readXFile(reinterpret_cast<const char*>(data), size, &mesh, &error)) {
    if (mesh.subsets.size() != mesh.materials.size() || mesh.vertices.size() > kMaxMeshVertices) __builtin_trap();
    for (uint16_t i : mesh.indices) {
      if (i >= mesh.vertices.size()) __builtin_trap();
    }
    computeNormals(mesh);
  } else if (error.kind == XFileError::None || error.message.empty()) {
    __builtin_trap();
  }
  return 0;
}
