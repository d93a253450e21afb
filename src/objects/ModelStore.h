// The model store: every distinct model file set, read once and shared by all SkinnedModel instances made from it.
// Entries are filled in order and never removed while the store lives, so an entry's address is stable.
//
// Every file set is checked when it is read (see ModelValidator.h); a file that cannot be opened or is refused
// goes to the model error hook (ModelError.h), which by default prints the line and ends the process with 1.
#pragma once

#include <memory>
#include <string>

#include "objects/ModelFileSet.h"
#include "objects/ModelFiles.h"
#include "objects/ModelTextureCache.h"

namespace floeplay {

struct ModelEntry {
  std::string name;  // at most mdl::kMaxModelName characters
  ModelFileSet files;
};

class ModelStore {
 public:
  static constexpr int kCapacity = 100;

  // 100 empty entries, count 0. Files come from the folder "model" unless setFiles says otherwise.
  void create();
  // Frees every entry; entries handed out before are gone.
  void release();
  bool created() const { return entries_ != nullptr; }

  // Not owned; nullptr restores the "model" folder. Textures: nullptr loads none.
  void setFiles(ModelFileProvider* files) { files_ = files; }
  void setTextures(ModelTextureCache* textures) { textures_ = textures; }

  // The entry for the name, reading and checking its file set first if it is not in the store yet (the name is
  // compared byte for byte). nullptr when the set failed and the error hook returned.
  const ModelEntry* attachModel(const std::string& name);
  // One whole file; a file that cannot be opened goes to the error hook ("unable to open %s\n").
  bool readModelFile(const std::string& name, mdl::Image& out);
  // Loads the texture records of every entry into the texture cache again (after the caches were emptied).
  void reloadTextures();

  int count() const { return count_; }
  const ModelEntry* entry(int i) const { return i >= 0 && i < count_ ? &entries_[i] : nullptr; }

 private:
  void loadTextures(const ModelEntry& e);

  std::unique_ptr<ModelEntry[]> entries_;
  int count_ = 0;
  ModelFileProvider* files_ = nullptr;
  ModelTextureCache* textures_ = nullptr;
  FolderModelFiles folder_;
};

// The process-wide store.
ModelStore& modelStore();

}  // namespace floeplay
