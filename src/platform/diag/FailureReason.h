// The system's own reason for the last failure of the video system, the window or the OpenGL device (SDL's error
// text), or the renderer found when no hardware-accelerated one is there, kept so the framework's message can name
// it beside its own words.
#pragma once

#include <string>
#include <string_view>

namespace floeplay::diag {

constexpr size_t kFailureReasonCapacity = 300;  // characters kept of one reason

enum class ReasonTopic {
  Failure,           // something failed: SDL's or OpenGL's own words
  SoftwareRenderer,  // nothing failed, but the only renderer is a software one: its name
};

// Replaces the kept reason with "<source>: <text>" (source: "SDL", "OpenGL"), cut to the capacity.
void noteFailureReason(std::string_view source, std::string_view text, ReasonTopic topic = ReasonTopic::Failure);
// The kept reason when it is about `topic`, empty otherwise; either way it is then forgotten.
std::string takeFailureReason(ReasonTopic topic = ReasonTopic::Failure);

}  // namespace floeplay::diag
