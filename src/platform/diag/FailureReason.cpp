#include "platform/diag/FailureReason.h"

namespace floeplay::diag {

namespace {
std::string gReason;
}  // namespace

void noteFailureReason(std::string_view source, std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  if (text.empty()) return;
  gReason.assign(source);
  gReason += ": ";
  gReason += text;
  if (gReason.size() > kFailureReasonCapacity) gReason.resize(kFailureReasonCapacity);
}

std::string takeFailureReason() {
  std::string r;
  r.swap(gReason);
  return r;
}

}  // namespace floeplay::diag
