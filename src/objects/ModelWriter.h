// Writes skeletal model files: the main file, the texture file "NT.mdl" when asked for, and the sequence-group
// files "N01.mdl" ... for sequences placed in groups 1 and up. Used by the media generator and by tests.
//
// The description is plain data; the writer lays out the records, encodes the animation values in run-length
// streams and unrolls nothing (strips and fans are stored as groups). It throws std::runtime_error for a
// description the format cannot hold (an offset beyond 16 bits inside the animation data, counts past the limits).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "objects/ModelFormat.h"

namespace floeplay {

struct ModelDesc {
  struct Bone {
    std::string name;
    int parent = -1;
    std::array<int, mdl::kChannels> controller{-1, -1, -1, -1, -1, -1};
    std::array<float, mdl::kChannels> value{};  // x, y, z (model units), then rotations about x, y, z (radians)
    std::array<float, mdl::kChannels> scale{1, 1, 1, 1, 1, 1};
  };
  struct Controller {
    int bone = 0;
    int kind = 0;  // 1, 2, 4 translations; 8, 16, 32 rotations; | 0x8000 wraps
    float start = 0, end = 0;
    int input = 0;  // 0..3 controller settings, 4 the mouth
  };
  // One channel of one bone in one blend: the value at each frame (missing frames repeat the last one), or raw
  // stream bytes written as they are. Both empty: the channel is not animated.
  struct Channel {
    std::vector<int16_t> frames;
    std::vector<uint8_t> raw;
  };
  struct Sequence {
    std::string name;
    float fps = 30;
    int frames = 1;
    int motionFlags = 0;  // 1, 2, 4: the motion bone's x, y, z travel is removed
    int motionBone = 0;
    int blendCount = 1;  // 1, 2 or 4
    std::array<int, 2> blendKind{};
    std::array<float, 2> blendStart{}, blendEnd{};
    int group = 0;  // 0: in the main file; k >= 1: in group file k
    // channels[(blend * boneCount + bone) * 6 + channel]; shorter vectors leave the rest unanimated.
    std::vector<Channel> channels;
    Channel& channel(int blend, int bone, int c, int boneCount) {
      size_t i = (static_cast<size_t>(blend) * boneCount + bone) * mdl::kChannels + c;
      if (channels.size() <= i) channels.resize(i + 1);
      return channels[i];
    }
  };
  struct Texture {
    std::string name;
    int flags = 0;  // 1 flat shading, 2 not drawn
    int width = 64, height = 64;
  };
  struct Vertex {
    int bone = 0;
    float x = 0, y = 0, z = 0;
  };
  struct CommandVertex {
    int vertex = 0, normal = 0;
    int s = 0, t = 0;  // texels
  };
  struct Group {
    bool fan = false;
    std::vector<CommandVertex> vertices;
  };
  struct Mesh {
    int skinRef = 0;
    int normalCount = 0;  // the next this many normals of the submodel
    std::vector<Group> groups;
  };
  struct Submodel {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<Vertex> normals;
    std::vector<Mesh> meshes;
  };
  struct BodyPart {
    std::string name;
    int base = 1;
    std::vector<Submodel> submodels;
  };

  std::vector<Bone> bones;
  std::vector<Controller> controllers;
  std::vector<Sequence> sequences;
  std::vector<Texture> textures;
  // Rows of texture indices, one per skin family; empty: one family naming every texture in order.
  std::vector<std::vector<int16_t>> skinFamilies;
  std::vector<BodyPart> bodyParts;
  bool separateTextureFile = false;  // textures and skins in "NT.mdl", the main file's texture count 0
  int extraGroups = 0;               // group files beyond the highest group a sequence uses (empty ones)
};

// The files of the model named name (ending in ".mdl"), main file first.
std::vector<std::pair<std::string, mdl::Image>> writeModel(const ModelDesc& desc, const std::string& name);
// Writes them into folder; false when a file cannot be written.
bool writeModelFiles(const ModelDesc& desc, const std::string& folder, const std::string& name);

}  // namespace floeplay
