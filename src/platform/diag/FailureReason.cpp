/*
 * Keeps a single reason string and its topic for the process: a new note overwrites the last, and
 * taking it empties the store.
 */
#include "platform/diag/FailureReason.h"

namespace floeplay::diag {

namespace {
std::string gReason;
ReasonTopic gTopic = ReasonTopic::Failure;
}  // namespace

void noteFailureReason(std::string_view source, std::string_view text, ReasonTopic topic) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  // Text of nothing but newlines and spaces leaves the earlier reason standing.
  if (text.empty()) return;
  gReason.assign(source);
  gReason += ": ";
  gReason += text;
  if (gReason.size() > kFailureReasonCapacity) gReason.resize(kFailureReasonCapacity);
  gTopic = topic;
}

std::string takeFailureReason(ReasonTopic topic) {
  std::string r;
  r.swap(gReason);
  if (gTopic != topic) r.clear();
  return r;
}

}  // namespace floeplay::diag
