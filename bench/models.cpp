// computePose plus skinned drawing of a 40-bone, 2000-vertex model through the recording device.
#include <benchmark/benchmark.h>

#include <cmath>

#include "objects/ModelError.h"
#include "objects/ModelFiles.h"
#include "objects/ModelStore.h"
#include "objects/ModelWriter.h"
#include "objects/SkinnedModel.h"
#include "platform/gfx/RecordingDevice.h"

namespace {

using namespace floeplay;

constexpr int kBones = 40;
// A strip of 50 vertices yields 48 triangles, and 40 strips give the 1920.
constexpr int kVerticesPerBone = 50;  // 2000 vertices and normals, 1920 triangles
constexpr int kFrames = 60;

// A branching chain of bones, each carrying one strip of 50 vertices; every rotation channel animated.
ModelDesc benchModel() {
  ModelDesc d;
  ModelDesc::Sequence s;
  s.name = "idle";
  s.fps = 30;
  s.frames = kFrames;
  for (int b = 0; b < kBones; ++b) {
    ModelDesc::Bone bone;
    // Parents follow binary heap numbering, so each bone comes after its parent: bones 1 and 2
    // hang from 0, and 39 reaches the root through 19, 9, 4 and 1.
    bone.parent = b == 0 ? -1 : (b - 1) / 2;
    bone.value = {0, 0, 5, 0, 0, 0};
    bone.scale = {1, 1, 1, 0.001f, 0.001f, 0.001f};
    d.bones.push_back(bone);
    for (int c = 3; c < 6; ++c) {
      auto& frames = s.channel(0, b, c, kBones).frames;
      // Adding b and c shifts the phase, so neighbouring channels differ. The cast drops the
      // fraction: bone 0, channel 3, frame 0 stores 42 from 42.3.
      for (int f = 0; f < kFrames; ++f) frames.push_back(static_cast<int16_t>(300 * std::sin(f * 0.1 + b + c)));
    }
  }
  d.sequences = {s};
  d.textures = {{"bench.png", 0, 64, 64}};
  ModelDesc::Submodel sub;
  for (int b = 0; b < kBones; ++b) {
    // A mesh starts at bones 0, 10, 20 and 30, giving four meshes of ten strips. Bone 0 always
    // opens one, so back() below is valid.
    if (b % 10 == 0) sub.meshes.push_back({});
    ModelDesc::Group g;
    for (int i = 0; i < kVerticesPerBone; ++i) {
      // The size is read before the push, so it is the index of the vertex and normal about to be
      // added.
      int index = static_cast<int>(sub.vertices.size());
      // Vertices zigzag up a two-wide ladder in strip order; i = 5 lands at (1, 2).
      sub.vertices.push_back({b, static_cast<float>(i % 2), static_cast<float>(i / 2), 0});
      sub.normals.push_back({b, 0, 0, 1});
      g.vertices.push_back({index, index, i * 2, i % 2 * 64});
    }
    sub.meshes.back().groups.push_back(g);
    sub.meshes.back().normalCount += kVerticesPerBone;
  }
  d.bodyParts = {{"body", 1, {sub}}};
  return d;
}

struct Fixture {
  MemoryModelFiles files;
  gfx::RecordingDevice device;
  SimpleModelTextureCache textures{"", nullptr};
  Fixture() {
    for (auto& [name, bytes] : writeModel(benchModel(), "bench.mdl")) files.add(name, std::move(bytes));
    modelStore().create();
    modelStore().setFiles(&files);
  }
  ~Fixture() {
    // The store holds a pointer to files, so it is detached before that member is destroyed.
    modelStore().setFiles(nullptr);
    modelStore().release();
  }
};

void BM_ComputePose(benchmark::State& state) {
  Fixture fx;
  // Declared after the fixture, the model is destroyed first, while the store still exists.
  SkinnedModel model("bench.mdl", {});
  for (auto _ : state) {
    model.advance(0.016f);
    model.computePose();
    // Reading the last bone's matrix keeps the pose work from being optimised away.
    benchmark::DoNotOptimize(SkinnedModel::boneMatrix(kBones - 1));
  }
}
BENCHMARK(BM_ComputePose)->Unit(benchmark::kMicrosecond);

// draw() computes the pose itself, then skins, lights, unrolls and fills the buffer mesh by mesh.
void BM_PoseAndDraw(benchmark::State& state) {
  Fixture fx;
  SkinnedModel model("bench.mdl", {}, &fx.device);
  for (auto _ : state) {
    model.advance(0.016f);
    model.draw(fx.device, fx.textures);
    // The device keeps what it records, so without this the record would grow with every
    // iteration.
    fx.device.clearRecord();
  }
}
BENCHMARK(BM_PoseAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
