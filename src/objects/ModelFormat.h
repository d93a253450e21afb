// The skeletal model file format: fixed-size little-endian records addressed by byte offsets from the start of the
// file image that holds them. Shared by the reader, the validator, the animation, the drawing and the writer.
//
// Reads go through the helpers at the bottom. They are only used on images the validator has accepted, so every
// offset they are given lies inside the image.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace floeplay::mdl {

// Limits of the model data; the fixed scratch of the animation and the drawing is sized by them.
constexpr int kMaxBones = 128;
constexpr int kMaxControllers = 4;
constexpr int kMaxSequenceGroups = 32;  // group 0 in the main file and up to 31 group files
constexpr int kMaxGroupFiles = kMaxSequenceGroups - 1;
constexpr int kMaxSubmodelVertices = 2048;
constexpr int kMaxSubmodelNormals = 2048;
constexpr int kMaxGroupVertices = 10000;  // vertices in one triangle-command group
constexpr int kMaxSubmodelTriangles = 2000;
constexpr int kMaxModelName = 59;    // characters of a model file name
constexpr int kMaxTextureName = 51;  // characters of a texture image name (the texture cache's limit)
constexpr int kMaxBlends = 4;
constexpr int kChannels = 6;  // x, y, z, x-rotation, y-rotation, z-rotation
constexpr int kMouthInput = 4;

// Header (main file and texture file).
constexpr int kHeaderSize = 212;
constexpr int kHdrBoneCount = 140;
constexpr int kHdrBoneOffset = 144;
constexpr int kHdrControllerCount = 148;
constexpr int kHdrControllerOffset = 152;
constexpr int kHdrSequenceCount = 164;
constexpr int kHdrSequenceOffset = 168;
constexpr int kHdrGroupCount = 172;
constexpr int kHdrGroupOffset = 176;
constexpr int kHdrTextureCount = 180;
constexpr int kHdrTextureOffset = 184;
constexpr int kHdrSkinRefCount = 192;
constexpr int kHdrSkinFamilyCount = 196;
constexpr int kHdrSkinOffset = 200;
constexpr int kHdrBodyPartCount = 204;
constexpr int kHdrBodyPartOffset = 208;

// Bone.
constexpr int kBoneSize = 112;
constexpr int kBoneName = 0;
constexpr int kBoneParent = 32;
constexpr int kBoneController = 40;  // 6 x i32
constexpr int kBoneValue = 64;       // 6 x f32
constexpr int kBoneScale = 88;       // 6 x f32

// Bone controller.
constexpr int kControllerSize = 24;
constexpr int kCtlBone = 0;
constexpr int kCtlKind = 4;
constexpr int kCtlStart = 8;
constexpr int kCtlEnd = 12;
constexpr int kCtlInput = 20;
constexpr int kCtlWrap = 0x8000;
constexpr int kCtlKindMask = 0x7FFF;
constexpr int kCtlRotations = 8 | 16 | 32;

// Sequence.
constexpr int kSequenceSize = 176;
constexpr int kSeqName = 0;
constexpr int kSeqNameSize = 32;
constexpr int kSeqFps = 32;
constexpr int kSeqFrameCount = 56;
constexpr int kSeqMotionFlags = 68;
constexpr int kSeqMotionBone = 72;
constexpr int kSeqBlendCount = 120;
constexpr int kSeqAnimOffset = 124;
constexpr int kSeqBlendKind = 128;   // 2 x i32
constexpr int kSeqBlendStart = 136;  // 2 x f32
constexpr int kSeqBlendEnd = 144;    // 2 x f32
constexpr int kSeqGroup = 156;

// Sequence group.
constexpr int kGroupSize = 104;
constexpr int kGroupBase = 100;

// Animation record: six u16 offsets counted from the record's start.
constexpr int kAnimRecordSize = 12;

// Texture.
constexpr int kTextureSize = 80;
constexpr int kTexName = 0;
constexpr int kTexNameSize = 64;
constexpr int kTexFlags = 64;
constexpr int kTexWidth = 68;
constexpr int kTexHeight = 72;
constexpr int kTexFlatShade = 1;
constexpr int kTexHidden = 2;

// Body part.
constexpr int kBodyPartSize = 76;
constexpr int kBodyName = 0;  // not read by the program; the tools show it
constexpr int kBodyNameSize = 64;
constexpr int kBodySubmodelCount = 64;
constexpr int kBodyBase = 68;
constexpr int kBodySubmodelOffset = 72;

// Submodel.
constexpr int kSubmodelSize = 112;
constexpr int kSubMeshCount = 72;
constexpr int kSubMeshOffset = 76;
constexpr int kSubVertexCount = 80;
constexpr int kSubVertexBoneOffset = 84;
constexpr int kSubVertexOffset = 88;
constexpr int kSubNormalCount = 92;
constexpr int kSubNormalBoneOffset = 96;
constexpr int kSubNormalOffset = 100;

// Mesh.
constexpr int kMeshSize = 20;
constexpr int kMeshTriangleCount = 0;
constexpr int kMeshCommandOffset = 4;
constexpr int kMeshSkinRef = 8;
constexpr int kMeshNormalCount = 12;

// One vertex of a triangle-command group: vertex index, normal index, s, t (all i16).
constexpr int kCommandVertexSize = 8;

using Image = std::vector<uint8_t>;

inline int32_t readI32(const Image& img, int64_t off) {
  int32_t v;
  std::memcpy(&v, img.data() + off, 4);
  return v;
}
inline float readF32(const Image& img, int64_t off) {
  float v;
  std::memcpy(&v, img.data() + off, 4);
  return v;
}
inline int16_t readI16(const Image& img, int64_t off) {
  int16_t v;
  std::memcpy(&v, img.data() + off, 2);
  return v;
}
inline uint16_t readU16(const Image& img, int64_t off) {
  uint16_t v;
  std::memcpy(&v, img.data() + off, 2);
  return v;
}
inline uint8_t readU8(const Image& img, int64_t off) {
  return img[static_cast<size_t>(off)];
}

}  // namespace floeplay::mdl
