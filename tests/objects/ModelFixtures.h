// Writer-built models for the model tests, and a store set up on in-memory files with a throwing error hook.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "objects/ModelError.h"
#include "objects/ModelFiles.h"
#include "objects/ModelStore.h"
#include "objects/ModelWriter.h"

namespace floeplay::testing {

struct ModelRefused {
  std::string line;
};
inline void throwRefusal(const std::string& line) {
  throw ModelRefused{line};
}

// Two bones (a root and a child 10 units up x), an "idle" of 31 frames at 30 fps and a "walk", one texture, one
// body part with one submodel holding one mesh: a strip over four vertices.
inline ModelDesc basicModel() {
  ModelDesc d;
  ModelDesc::Bone root;
  root.name = "root";
  ModelDesc::Bone child;
  child.name = "child";
  child.parent = 0;
  child.value[0] = 10;
  d.bones = {root, child};
  ModelDesc::Sequence idle;
  idle.name = "idle";
  idle.fps = 30;
  idle.frames = 31;
  ModelDesc::Sequence walk = idle;
  walk.name = "walk";
  walk.frames = 11;
  walk.fps = 10;
  d.sequences = {idle, walk};
  d.textures = {{"skin.png", 0, 64, 32}};
  ModelDesc::Submodel sub;
  sub.vertices = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}};
  sub.normals = {{0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
  ModelDesc::Mesh mesh;
  mesh.normalCount = 4;
  mesh.groups = {{false, {{0, 0, 0, 0}, {1, 1, 64, 0}, {2, 2, 0, 32}, {3, 3, 64, 32}}}};
  sub.meshes = {mesh};
  d.bodyParts = {{"body", 1, {sub}}};
  return d;
}

class ModelStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    modelStore().release();
    modelStore().create();
    modelStore().setFiles(&files);
    previousHook = setModelErrorHook(throwRefusal);
  }
  void TearDown() override {
    modelStore().setFiles(nullptr);
    modelStore().setTextures(nullptr);
    modelStore().release();
    setModelErrorHook(previousHook);
  }
  void add(const ModelDesc& d, const std::string& name) {
    for (auto& [file, bytes] : writeModel(d, name)) files.add(file, std::move(bytes));
  }

  MemoryModelFiles files;
  ModelErrorHook previousHook = nullptr;
};

}  // namespace floeplay::testing
