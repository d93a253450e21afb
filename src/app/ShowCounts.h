// What a long unattended run watches: the process's resident memory and the counts that must stay flat (live scene
// objects, their sprites, sound instances, texture-cache and mesh-store entries), and, taken from the trace, how
// far the show has come (tracks selected, aircraft sent, effects played). floeplay-capture prints them as a table
// (--report-every); the performance tests read them directly.
//
// As a trace sink it counts what it is told and hands every call on to the next sink, when there is one.
#pragma once

#include <cstddef>
#include <cstdio>

#include "platform/trace/Trace.h"

namespace floeplay {

class ShowCounts : public TraceSink {
 public:
  struct Reading {
    long residentKb = -1;  // -1 when the system does not say
    size_t objects = 0, sprites = 0, soundInstances = 0;
    int spriteTextures = 0, overlayTextures = 0, modelTextures = 0, meshes = 0;
    long tracks = 0, aircraft = 0, soundsPlayed = 0;
  };

  explicit ShowCounts(TraceSink* next = nullptr) : next_(next) {}

  // The counts now (reads /proc once for the memory; not for every frame).
  Reading read() const;

  // The table: one header line, then one line per reading at the given scene minute.
  static void printHeader(std::FILE* out);
  static void print(std::FILE* out, double minute, const Reading& r);

  void anim(const char* model, const char* name) override;
  void sound(const char* name) override;
  void track(int index) override;
  void listChange(bool added, const char* list, const char* className) override;

 private:
  TraceSink* next_;
  long tracks_ = 0, aircraft_ = 0, sounds_ = 0;
};

// The process's resident memory in KB, -1 when unknown.
long residentKb();

}  // namespace floeplay
