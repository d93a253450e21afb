// What a frame of the busiest part of the show costs on the CPU, piece by piece: the whole frame, Scene::update,
// skinning and lighting the bear, building the water grid, the sprite pass, and the draw submission through the
// recording device (no rasterisation). The show is run to the rocket's fireworks and held there, so every
// iteration is a frame of the fireworks. Also the start-up, from nothing to the first scene frame, and the peak
// resident memory.
//
//   bench_scene [Google Benchmark flags]
//   bench_scene --make-folder DIR   makes the installation folder the benchmarks run in (used by peers.sh)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "objects/SceneObject.h"
#include "objects/SceneTimers.h"
#include "objects/SkinnedModel.h"
#include "perf/ShowRun.h"
#include "render/Camera.h"
#include "scene/Bear.h"
#include "scene/Scene.h"

namespace {

using namespace floeplay;

constexpr int kWidth = 800, kHeight = 600;
constexpr double kStep = 1.0 / 60;
constexpr float kHeldFireworks = 1;  // seconds: the fireworks' clock is wound back to this
constexpr int kFireworksStage = 7;

std::string gFolder;

std::string folderFor(const char* what) {
  return (std::filesystem::temp_directory_path() / ("floeplay-bench-" + std::to_string(getpid()) + "-" + what))
      .string();
}

// Keeps the rocket's fireworks going.
void holdFireworks() {
  Bear* b = scene().bear();
  if (b && b->rocketStage == kFireworksStage) b->rocketTimer = std::max(b->rocketTimer, kHeldFireworks);
}

// The show, started once and taken a second into the fireworks; shared by the benchmarks.
perf::ShowRun* show() {
  static perf::ShowRun* run = nullptr;  // one show for the whole program
  if (run) return run;
  gFolder = folderFor("show");
  run = new perf::ShowRun;
  if (!run->start(gFolder, kWidth, kHeight, false) || !run->toFireworks(20, kStep)) {
    std::fprintf(stderr, "bench_scene: the show did not reach its fireworks\n");
    std::exit(1);
  }
  for (int i = 0; i < 60; ++i) {
    holdFireworks();
    run->step(kStep);
  }
  run->device().clearRecord();
  return run;
}

void countSprites(benchmark::State& state) {
  size_t sprites = 0;
  Scene& s = scene();
  for (ObjectList* list : {&s.bears, &s.gulls, &s.props, &s.snow, &s.transientEffects, &s.effects})
    for (auto& o : *list) sprites += o->sprites1.size() + o->sprites2.size() + o->sprites3.size();
  state.counters["sprites"] = double(sprites);
}

void BM_Frame(benchmark::State& state) {
  perf::ShowRun& run = *show();
  size_t draws = 0;
  for (auto _ : state) {
    holdFireworks();
    run.step(kStep);
    draws = run.device().draws().size();
    run.device().clearRecord();
  }
  state.counters["draws"] = double(draws);
  countSprites(state);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

void BM_SceneUpdate(benchmark::State& state) {
  show();
  for (auto _ : state) {
    holdFireworks();
    sceneTimers().tick(float(kStep));
    scene().update(float(kStep));
  }
  countSprites(state);
}
BENCHMARK(BM_SceneUpdate)->Unit(benchmark::kMicrosecond);

void BM_BearSkinningAndLighting(benchmark::State& state) {
  perf::ShowRun& run = *show();
  SkinnedModel* m = scene().bear()->model();
  for (auto _ : state) {
    m->advance(float(kStep));
    m->draw(run.device(), sceneModelTextures());
    run.device().clearRecord();
  }
}
BENCHMARK(BM_BearSkinningAndLighting)->Unit(benchmark::kMicrosecond);

void BM_WaterGrid(benchmark::State& state) {
  perf::ShowRun& run = *show();
  for (auto _ : state) {
    scene().water.update(float(kStep));
    scene().water.drawSurface(camera(), run.device());
    run.device().clearRecord();
  }
  state.counters["cells"] = double(scene().water.cellCount());
}
BENCHMARK(BM_WaterGrid)->Unit(benchmark::kMicrosecond);

void BM_SpritePass(benchmark::State& state) {
  perf::ShowRun& run = *show();
  size_t draws = 0;
  for (auto _ : state) {
    scene().drawSpritePass(run.device());
    draws = run.device().draws().size();
    run.device().clearRecord();
  }
  state.counters["draws"] = double(draws);
}
BENCHMARK(BM_SpritePass)->Unit(benchmark::kMicrosecond);

// Both passes of the scene into the recording device: every call a frame makes, kept, and nothing drawn.
void BM_DrawSubmission(benchmark::State& state) {
  perf::ShowRun& run = *show();
  size_t draws = 0, calls = 0, vertices = 0;
  for (auto _ : state) {
    run.app().drawFrame();
    draws = run.device().draws().size();
    calls = run.device().calls().size();
    vertices = 0;
    for (const gfx::DrawRecord& d : run.device().draws()) vertices += d.vertexCount();
    run.device().clearRecord();
  }
  state.counters["draws"] = double(draws);
  state.counters["calls"] = double(calls);
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_DrawSubmission)->Unit(benchmark::kMicrosecond);

// From nothing to the first scene frame: the loading of every image, mesh, model and sound (into the recording
// device; the GL upload is in the script's figure).
void BM_StartUp(benchmark::State& state) {
  for (auto _ : state) {
    std::string folder = folderFor("start");
    std::string here = std::filesystem::current_path();
    {
      perf::ShowRun run;
      if (!run.start(folder, kWidth, kHeight, true) || !run.step(kStep)) return state.SkipWithError("no start");
    }
    std::filesystem::current_path(here);
    std::filesystem::remove_all(folder);
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peakRSS_MB"] = double(u.ru_maxrss) / 1024;
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--make-folder") == 0) {
    if (bench::makeStandInFolder(argv[2], std::string(FLOEPLAY_BUILD_DIR) + "/media")) return 0;
    std::fprintf(stderr, "bench_scene: cannot make %s\n", argv[2]);
    return 1;
  }
  ::setenv("FLOEPLAY_SOUNDFONT", "/nonexistent/none.sf2", 0);  // the music's synthesis is the audio thread's
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  if (!gFolder.empty()) std::filesystem::remove_all(gFolder, ec);
  return 0;
}
