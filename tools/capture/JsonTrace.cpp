#include "JsonTrace.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace floeplay::capture {

namespace {

using Json = nlohmann::ordered_json;

// Frame times are k / fps; a millisecond grid keeps the lines short and the same on every machine.
double stamp(double seconds) {
  return std::round(seconds * 1000.0) / 1000.0;
}

}  // namespace

bool JsonTrace::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  return file_ != nullptr;
}

void JsonTrace::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void JsonTrace::write(const Json& line) {
  if (!file_) return;
  // A name that is not UTF-8 is written with replacement characters rather than ending the run.
  const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::fputs(text.c_str(), file_);
  std::fputc('\n', file_);
}

void JsonTrace::anim(const char* model, const char* name) {
  write(Json{{"t", stamp(time_)}, {"e", "anim"}, {"model", model}, {"name", name}});
}

void JsonTrace::sound(const char* name) {
  write(Json{{"t", stamp(time_)}, {"e", "sound"}, {"name", name}});
}

void JsonTrace::track(int index) {
  write(Json{{"t", stamp(time_)}, {"e", "track"}, {"index", index}});
}

void JsonTrace::listChange(bool added, const char* list, const char* className) {
  write(Json{{"t", stamp(time_)}, {"e", added ? "add" : "remove"}, {"list", list}, {"class", className}});
}

}  // namespace floeplay::capture
