// A small trace of what the show does: model animations started, sound effects played, music tracks selected and
// scene-list changes. Off (a null sink) in the screensaver itself, where each call site pays one null check;
// floeplay-capture installs a sink that writes JSON lines.
#pragma once

namespace floeplay {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void anim(const char* model, const char* name) = 0;
  virtual void sound(const char* name) = 0;
  virtual void track(int index) = 0;
  // added: true for an object appended to a scene list, false for one removed from it.
  virtual void listChange(bool added, const char* list, const char* className) = 0;
};

// The installed sink, or null.
TraceSink* traceSink();
void setTraceSink(TraceSink* sink);

}  // namespace floeplay
