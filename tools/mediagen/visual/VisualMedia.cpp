/*
 * Creates the output folders, runs each writer in turn and folds their results into one exit code,
 * rendering previews only after full success.
 */
#include "visual/VisualMedia.h"

#include <cstdio>
#include <cstring>

namespace floeplay::mediagen {

int writeVisualMedia(const std::filesystem::path& out, int argc, char** argv) {
  std::filesystem::path preview;
  // A final --preview with no folder after it is ignored; if repeated, the last one wins.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) preview = argv[++i];
  std::error_code ec;
  std::filesystem::create_directories(out / "textures", ec);
  std::filesystem::create_directories(out / "xfiles", ec);
  if (ec) {
    std::fprintf(stderr, "cannot create the media folders under %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  bool ok = writeTextures(out / "textures");
  // The call stands left of && so that it still runs after an earlier failure.
  ok = writeFont(out / "textures", out) && ok;
  ok = writeLights(out) && ok;
  ok = writeMeshes(out / "xfiles") && ok;
  if (ok && !preview.empty()) ok = writePreview(out, preview);
  return ok ? 0 : 1;
}

}  // namespace floeplay::mediagen
