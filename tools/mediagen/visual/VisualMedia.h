// The visual half of the installation folder: textures, meshes, the bitmap font and the scene's lights.
#pragma once

#include <filesystem>

namespace floeplay::mediagen {

// Writes textures/, xfiles/, textures/font.tga, font_size.dat and lights1.txt under `out`.
// With "--preview DIR" among the arguments it also writes contact sheets and mesh renders into DIR.
// Returns 0 on success, 1 after printing what failed.
int writeVisualMedia(const std::filesystem::path& out, int argc, char** argv);

// Parts, each returning false after printing what failed.
bool writeTextures(const std::filesystem::path& folder);
bool writeFont(const std::filesystem::path& textures, const std::filesystem::path& programFolder);
bool writeLights(const std::filesystem::path& programFolder);
bool writeMeshes(const std::filesystem::path& folder);
bool writePreview(const std::filesystem::path& media, const std::filesystem::path& dir);

}  // namespace floeplay::mediagen
