// floeplay-mediagen: writes the whole installation folder from code. Deterministic: the same bytes on every run.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "audio/AudioMedia.h"
#include "models/ModelMedia.h"
#include "visual/VisualMedia.h"

// Reads the arguments twice, so that help or version wins wherever it stands, before a folder is
// created. In the second pass the last --out counts, and an --out with nothing after it leaves the
// default. Other arguments are not checked here; writeVisualMedia receives the full list.
int main(int argc, char** argv) {
  std::filesystem::path out = "media";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(
          "Usage: floeplay-mediagen [--out DIR] [--preview PDIR]\n"
          "       floeplay-mediagen --help | --version\n"
          "Writes Floeplay's whole installation folder from code into DIR (default ./media), the same bytes on\n"
          "every run.\n"
          "\n"
          "  --out DIR         the installation folder to write\n"
          "  --preview PDIR    also write contact sheets and software renders for a media author\n"
          "  -h, --help        show this help and end\n"
          "  --version         show the version and end\n",
          stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("floeplay-mediagen %s\n", FLOEPLAY_VERSION);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
  }
  // With an error code the call reports failure instead of throwing, and a folder that already
  // exists is no error.
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  // Each generator writes its own part of the folder.
  if (int rc = floeplay::mediagen::writeVisualMedia(out, argc, argv); rc != 0) return rc;
  // The generators run in turn and the first failure ends the run, leaving in place what was
  // already written.
  if (!floeplay::mediagen::generateAudio(out)) return 1;
  if (!floeplay::mediagen::generateModels(out)) return 1;
  return 0;
}
