/*
 * Plain lookups on vertex formats, primitive counts and depth formats, none of which touches a
 * device.
 */
#include "platform/gfx/GraphicsDevice.h"

#include <cstdio>

namespace floeplay::gfx {

// Matches the whole format value rather than adding up its bits, so a new combination gives 0
// until it has a case here.
uint32_t vertexStride(uint32_t fvf) {
  switch (fvf) {
    case kFvfWorldQuad:
      return sizeof(WorldVertex);
    case kFvfScreenQuad:
      return sizeof(ScreenVertex);
    case kFvfMesh:
      return sizeof(MeshVertex);
    case kFvfWorldQuad2:
      return sizeof(WorldVertex2);
    default:
      return 0;
  }
}

uint32_t verticesForPrimitives(Primitive type, uint32_t n) {
  switch (type) {
    case Primitive::PointList:
      return n;
    case Primitive::LineList:
      return n * 2;
    case Primitive::LineStrip:
      // Without the zero test an empty strip would ask for one vertex; 3 joined lines need 4.
      return n ? n + 1 : 0;
    case Primitive::TriangleList:
      return n * 3;
    case Primitive::TriangleStrip:
    case Primitive::TriangleFan:
      return n ? n + 2 : 0;
  }
  return 0;
}

DepthStencilName::DepthStencilName(DepthStencilBits bits) {
  // Leaves text zero-filled, hence empty.
  if (bits.depth <= 0) return;
  if (bits.stencil <= 0)
    std::snprintf(text, sizeof text, "DEPTH_COMPONENT%d", bits.depth);
  else
    std::snprintf(text, sizeof text, "DEPTH%d_STENCIL%d", bits.depth, bits.stencil);
}

}  // namespace floeplay::gfx
