/*
 * Makes each character model in turn and writes its model file, then its pictures, noting a
 * failure on standard error without giving up on the models that follow.
 */
#include "models/ModelMedia.h"

#include <cstdio>
#include <exception>

#include "models/Characters.h"

namespace floeplay::mediagen {

bool generateModels(const std::filesystem::path& out) {
  const std::filesystem::path folder = out / "model";
  std::error_code ec;
  // The error code decides success here, since create_directories also returns false when the
  // folder already exists.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
    return false;
  }
  bool ok = true;
  for (CharacterModel (*make)() : {makeBear, makeGull, makeAlbatross}) {
    // A throwing maker loses only its own model; the loop carries on.
    try {
      CharacterModel m = make();
      if (!writeModelFiles(m.desc, folder.string(), m.file)) {
        std::fprintf(stderr, "cannot write %s in %s\n", m.file.c_str(), folder.c_str());
        ok = false;
      }
      for (const auto& [name, picture] : m.textures.pictures) {
        if (!picture.save((folder / name).string())) {
          std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
          ok = false;
        }
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "model: %s\n", e.what());
      ok = false;
    }
  }
  return ok;
}

}  // namespace floeplay::mediagen
