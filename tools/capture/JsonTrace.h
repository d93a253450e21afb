// The trace floeplay-capture writes: one JSON object per line, each with "t" (scene seconds of the frame it
// happened in) and "e" (what happened): anim, sound, track, add or remove.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/trace/Trace.h"

namespace floeplay::capture {

class JsonTrace : public TraceSink {
 public:
  // False when the file cannot be written.
  bool open(const std::string& path);
  void close();
  ~JsonTrace() override { close(); }

  // The scene time stamped on every line from now on, seconds.
  void setTime(double seconds) { time_ = seconds; }

  void anim(const char* model, const char* name) override;
  void sound(const char* name) override;
  void track(int index) override;
  void listChange(bool added, const char* list, const char* className) override;

 private:
  void write(const nlohmann::ordered_json& line);
  std::FILE* file_ = nullptr;
  double time_ = 0;
};

}  // namespace floeplay::capture
