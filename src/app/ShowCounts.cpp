/*
 * Takes a snapshot of memory use and live object counts, and keeps running totals of trace events
 * between snapshots. The trace methods raise the totals and then forward the call, while read
 * copies those totals beside counts taken fresh from the scene, sound bank and caches. A reading
 * can then be printed as one row under the header.
 */
#include "app/ShowCounts.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "audio/SoundBank.h"
#include "render/MeshRecord.h"
#include "render/TextureCache.h"
#include "scene/Scene.h"

namespace floeplay {

long residentKb() {
  // The wanted line starts with the six characters "VmRSS:"; atol skips the blanks after them and
  // stops at the unit.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

ShowCounts::Reading ShowCounts::read() const {
  Reading r;
  r.residentKb = residentKb();
  Scene& s = scene();
  for (ObjectList* list : s.allLists()) {
    r.objects += list->size();
    for (auto& o : *list) r.sprites += o->sprites1.size() + o->sprites2.size() + o->sprites3.size();
  }
  r.soundInstances = soundBank().instanceCount();
  r.spriteTextures = spriteTextures().count();
  r.overlayTextures = overlayTextures().count();
  r.modelTextures = modelTextures().count();
  r.meshes = meshStore().count();
  r.tracks = tracks_;
  r.aircraft = aircraft_;
  r.soundsPlayed = sounds_;
  return r;
}

void ShowCounts::printHeader(std::FILE* out) {
  std::fprintf(out,
               "minute  rss_MB  objects  sprites  sounds_live  sprite_tex  overlay_tex  model_tex  meshes  tracks  "
               "aircraft  sounds_played\n");
}

void ShowCounts::print(std::FILE* out, double minute, const Reading& r) {
  // The widths repeat those of the header's column names, so both must change together. An unknown
  // memory size of -1 prints as -0.0.
  std::fprintf(out, "%6.0f  %6.1f  %7zu  %7zu  %11zu  %10d  %11d  %9d  %6d  %6ld  %8ld  %13ld\n", minute,
               r.residentKb / 1024.0, r.objects, r.sprites, r.soundInstances, r.spriteTextures, r.overlayTextures,
               r.modelTextures, r.meshes, r.tracks, r.aircraft, r.soundsPlayed);
  std::fflush(out);
}

void ShowCounts::anim(const char* model, const char* name) {
  if (next_) next_->anim(model, name);
}

void ShowCounts::sound(const char* name) {
  ++sounds_;
  if (next_) next_->sound(name);
}

void ShowCounts::track(int index) {
  ++tracks_;
  if (next_) next_->track(index);
}

void ShowCounts::listChange(bool added, const char* list, const char* className) {
  // Removals do not lower the total, so it counts aircraft sent rather than aircraft present.
  if (added && std::strcmp(list, "planes") == 0) ++aircraft_;
  if (next_) next_->listChange(added, list, className);
}

}  // namespace floeplay
