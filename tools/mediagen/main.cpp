// floeplay-mediagen: writes the whole installation folder from code. Deterministic: the same bytes on every run.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "audio/AudioMedia.h"
#include "visual/VisualMedia.h"
#include "models/ModelMedia.h"

int main(int argc, char** argv) {
  std::filesystem::path out = "media";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  // Each generator writes its own part of the folder.
  if (int rc = floeplay::mediagen::writeVisualMedia(out, argc, argv); rc != 0) return rc;
  if (!floeplay::mediagen::generateAudio(out)) return 1;
  if (!floeplay::mediagen::generateModels(out)) return 1;
  return 0;
}
