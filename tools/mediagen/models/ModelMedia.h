// Writes the character models into the model folder: "bear.mdl", "gull1.mdl", "albatros.mdl" and their texture
// images, which the model textures cache finds beside them.
#pragma once

#include <filesystem>

namespace floeplay::mediagen {

// Returns false (with a message on standard error) when a model cannot be made or written.
bool generateModels(const std::filesystem::path& out);

}  // namespace floeplay::mediagen
