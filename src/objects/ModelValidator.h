// Checks a model's file set before anything reads it: every count against the limits of the model data and every
// offset and length against the image that holds it, including everything the animation and the drawing follow
// (value streams, triangle commands, bone and parent indices, skin references, texture indices).
#pragma once

#include <string>

#include "objects/ModelFileSet.h"

namespace floeplay {

// Checks the main image alone: the header fields that decide which companion files are read. Returns an empty
// string when it can be used, otherwise what is wrong.
std::string validateModelHeader(const mdl::Image& main);

// Checks the whole set. Returns an empty string when the set is sound, otherwise one line saying what is wrong.
std::string validateModelSet(const ModelFileSet& set);

}  // namespace floeplay
