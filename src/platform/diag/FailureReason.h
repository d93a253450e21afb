// The system's own reason for the last failure of the video system, the window or the OpenGL device (SDL's error
// text, the OpenGL renderer that was found), kept so the framework's message can name it beside its own words.
#pragma once

#include <string>
#include <string_view>

namespace floeplay::diag {

constexpr size_t kFailureReasonCapacity = 300;  // characters kept of one reason

// Replaces the kept reason with "<source>: <text>" (source: "SDL", "OpenGL"), cut to the capacity.
void noteFailureReason(std::string_view source, std::string_view text);
// The kept reason, which is then forgotten; empty when there is none.
std::string takeFailureReason();

}  // namespace floeplay::diag
