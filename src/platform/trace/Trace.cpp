/*
 * Keeps one process-wide sink pointer; nothing here deletes the sink.
 */
#include "platform/trace/Trace.h"

namespace floeplay {

namespace {
TraceSink* gTraceSink = nullptr;
}

TraceSink* traceSink() {
  return gTraceSink;
}
void setTraceSink(TraceSink* sink) {
  gTraceSink = sink;
}

}  // namespace floeplay
