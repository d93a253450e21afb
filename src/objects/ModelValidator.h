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

// Checks what the main image holds by itself (bones, controllers, its own sequences' animation data, body parts,
// submodels and triangle commands), before its companion files are read: a damaged main file is refused as
// itself, not as a companion file it happens to name. Empty when it can be used, otherwise what is wrong.
std::string validateModelMain(const mdl::Image& main);

// The files of a set, as a check names them.
constexpr int kMainFileOfSet = 0;
constexpr int kTextureFileOfSet = -1;  // group files are 1 to 31

struct ModelCheck {
  std::string why;            // empty when the set is sound
  int file = kMainFileOfSet;  // the file whose bytes are wrong
};

// Checks the whole set: what is wrong first, and in which of its files.
ModelCheck checkModelSet(const ModelFileSet& set);
// The same, only the text: empty when the set is sound, otherwise one line saying what is wrong.
std::string validateModelSet(const ModelFileSet& set);

}  // namespace floeplay
