// The file images of one model: the main file, the texture file when the main file has no textures, and the
// sequence-group files 1 to 31. The images are kept unchanged and read in place.
#pragma once

#include <string>

#include "objects/ModelFormat.h"

namespace floeplay {

struct ModelFileSet {
  mdl::Image main;
  mdl::Image textureFile;                  // empty when the main file holds the textures itself
  mdl::Image groups[mdl::kMaxGroupFiles];  // groups[k - 1] is group file k

  // The image that holds the texture table and the skin table.
  const mdl::Image& textures() const { return textureFile.empty() ? main : textureFile; }
  bool hasTextureFile() const { return !textureFile.empty(); }
};

// Names of the companion files of a model named "N.mdl": "NT.mdl" and "N01.mdl" ... "N31.mdl". A name of fewer
// than four characters has its whole name replaced.
std::string textureFileName(const std::string& modelName);
std::string groupFileName(const std::string& modelName, int group);

}  // namespace floeplay
