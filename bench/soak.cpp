// A long unattended run of the whole program, fast-forwarded: the screensaver on the headless graphics system
// (a device that keeps nothing), its music mixed offline in step with the frames, no input. Every ten simulated
// minutes it prints the resident memory and the counts that must stay flat — live scene objects, sprites, sound
// instances, texture-cache and mesh-store entries — and how many tracks and aircraft have come so far.
//
//   bench_soak [--hours H] [--fps F] [--rate HZ]     (defaults 8 hours, 30 frames a second, 8000 Hz)
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/SoundBank.h"
#include "perf/ShowRun.h"
#include "platform/trace/Trace.h"
#include "render/MeshRecord.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"

namespace {

using namespace floeplay;

struct Counts : TraceSink {
  long tracks = 0, planes = 0, animations = 0, sounds = 0;
  void anim(const char*, const char*) override { ++animations; }
  void sound(const char*) override { ++sounds; }
  void track(int) override { ++tracks; }
  void listChange(bool added, const char* list, const char*) override {
    if (added && std::strcmp(list, "planes") == 0) ++planes;
  }
};

long residentKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

size_t objects(size_t* sprites) {
  Scene& s = scene();
  size_t n = 0;
  *sprites = 0;
  for (ObjectList* list :
       {&s.gulls, &s.iceFloes, &s.snow, &s.planes, &s.floeGroup, &s.bears, &s.props, &s.transientEffects, &s.effects}) {
    n += list->size();
    for (auto& o : *list) *sprites += o->sprites1.size() + o->sprites2.size() + o->sprites3.size();
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  double hours = 8, fps = 30;
  int rate = 8000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--hours"))
      hours = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--fps"))
      fps = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--rate"))
      rate = std::atoi(argv[i + 1]);
  }
  if (hours <= 0 || fps < 1 || rate < 4000) {
    std::fprintf(stderr, "bench_soak: bad arguments\n");
    return 1;
  }
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("floeplay-soak-" + std::to_string(::getpid()))).string();
  audio::audioDevice().openOffline(rate);
  Counts counts;
  setTraceSink(&counts);
  perf::ShowRun run;
  if (!run.start(folder, 800, 600, true)) {
    std::fprintf(stderr, "bench_soak: the program did not start\n");
    return 1;
  }
  audio::AudioDevice& mixer = audio::audioDevice();
  std::vector<float> block;
  const double dt = 1.0 / fps;
  const long frames = static_cast<long>(hours * 3600 * fps);
  const long report = static_cast<long>(600 * fps);
  long mixed = 0;
  std::printf(
      "minute  rss_MB  objects  sprites  sounds_live  sprite_tex  overlay_tex  model_tex  meshes  tracks  "
      "aircraft  sounds_played\n");
  for (long k = 1; k <= frames; ++k) {
    if (!run.step(dt)) {
      std::fprintf(stderr, "bench_soak: frame %ld failed\n", k);
      return 1;
    }
    const long upTo = static_cast<long>(std::floor(static_cast<double>(k) * mixer.sampleRate() / fps));
    const int count = static_cast<int>(upTo - mixed);
    block.resize(static_cast<size_t>(count > 0 ? count : 0) * audio::AudioDevice::kChannels);
    if (count > 0) mixer.render(block.data(), count);
    mixed = upTo;
    if (k % report == 0) {
      size_t sprites = 0;
      const size_t n = objects(&sprites);
      std::printf("%6ld  %6.1f  %7zu  %7zu  %11zu  %10d  %11d  %9d  %6d  %6ld  %8ld  %13ld\n",
                  static_cast<long>(k / fps / 60), residentKb() / 1024.0, n, sprites, soundBank().instanceCount(),
                  spriteTextures().count(), overlayTextures().count(), modelTextures().count(), meshStore().count(),
                  counts.tracks, counts.planes, counts.sounds);
      std::fflush(stdout);
    }
  }
  setTraceSink(nullptr);
  std::filesystem::remove_all(folder);
  return 0;
}
