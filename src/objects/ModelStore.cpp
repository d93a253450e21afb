/*
 * Keeps the process-wide table of loaded models and fills it on demand. A request first searches
 * the table by name; a new name has its main file read and checked, then the companion files that
 * its header calls for, then the set checked as a whole. Only a set that passes is counted as an
 * entry and has its textures loaded. Failures are reported to the error hook and yield null if the
 * hook returns.
 */
#include "objects/ModelStore.h"

#include <cstring>

#include "objects/ModelError.h"
#include "objects/ModelValidator.h"

namespace floeplay {

using namespace mdl;

namespace {
ModelStore gModelStore;
}

ModelStore& modelStore() {
  return gModelStore;
}

// The array is allocated once at full size and never grows, which keeps entry addresses stable.
// Calling this again destroys the entries of the previous array.
void ModelStore::create() {
  entries_ = std::make_unique<ModelEntry[]>(kCapacity);
  count_ = 0;
}

void ModelStore::release() {
  entries_.reset();
  count_ = 0;
}

bool ModelStore::readModelFile(const std::string& name, Image& out) {
  ModelFileProvider& files = files_ ? *files_ : folder_;
  const file::ReadStatus status = files.read(name, out);
  switch (status) {
    case file::ReadStatus::Ok:
      return true;
    case file::ReadStatus::CannotOpen:
    case file::ReadStatus::NotAFile:  // a folder or a pipe in its place cannot be opened as a model file
      reportModelError("unable to open " + name + "\n");
      return false;
    default:
      reportModelError("bad model file " + name + ": " + file::describe(status) + "\n");
      return false;
  }
}

void ModelStore::loadTextures(const ModelEntry& e) {
  if (!textures_) return;
  const Image& t = e.files.textures();
  // Offset 0 is where the header lies, so it is taken to mean that there is no texture table.
  if (readI32(t, kHdrTextureOffset) == 0) return;
  int count = readI32(t, kHdrTextureCount);
  int64_t base = readI32(t, kHdrTextureOffset);
  for (int i = 0; i < count; ++i) {
    const char* name = reinterpret_cast<const char*>(t.data() + base + int64_t{i} * kTextureSize + kTexName);
    // A name may fill its field without a terminating zero, so its length is bounded by the field
    // size.
    textures_->loadDefault(std::string(name, strnlen(name, kTexNameSize)));
  }
}

void ModelStore::reloadTextures() {
  for (int i = 0; i < count_; ++i) loadTextures(entries_[i]);
}

const ModelEntry* ModelStore::attachModel(const std::string& name) {
  if (!entries_) create();
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].name == name) return &entries_[i];
  }
  // The line names the file whose bytes are wrong: the main file, its texture file or one of its group files.
  auto refuseFile = [&](const std::string& file, const std::string& why) {
    reportModelError("bad model file " + file + ": " + why + "\n");
    return nullptr;
  };
  auto refuse = [&](const std::string& why) { return refuseFile(name, why); };
  if (name.size() > static_cast<size_t>(kMaxModelName))
    return refuse("the name is longer than " + std::to_string(kMaxModelName) + " characters");
  // Tested after the search, so a full store still hands out the models it holds.
  if (count_ >= kCapacity) return refuse("the model store is full");

  // The slot is filled in place but stays invisible to searches until count_ is raised. After a
  // failure the next new name clears and reuses it.
  ModelEntry& e = entries_[count_];
  e = ModelEntry{};
  if (!readModelFile(name, e.files.main)) return nullptr;
  // The main file is checked before any companion is read, because its counts decide which files
  // those are and keep the index into groups in range.
  std::string why = validateModelHeader(e.files.main);
  if (why.empty()) why = validateModelMain(e.files.main);
  if (!why.empty()) return refuse(why);
  if (readI32(e.files.main, kHdrTextureCount) == 0) {
    std::string texName = textureFileName(name);
    if (!readModelFile(texName, e.files.textureFile)) return nullptr;
    // An empty texture file cannot stand for the main image; it is refused as too short.
    if (e.files.textureFile.empty()) return refuseFile(texName, "the file is shorter than a model header");
  }
  int groups = readI32(e.files.main, kHdrGroupCount);
  // Group 0 lives in the main file, so a count of 3 reads group files 1 and 2.
  for (int k = 1; k < groups; ++k) {
    std::string groupName = groupFileName(name, k);
    if (!readModelFile(groupName, e.files.groups[k - 1])) return nullptr;
    if (e.files.groups[k - 1].empty()) return refuseFile(groupName, "the file is empty");
  }
  const ModelCheck check = checkModelSet(e.files);
  if (!check.why.empty()) {
    // Frees the images of the refused set now instead of holding them until the next request.
    e = ModelEntry{};
    const std::string file = check.file == kTextureFileOfSet ? textureFileName(name)
                             : check.file == kMainFileOfSet  ? name
                                                             : groupFileName(name, check.file);
    return refuseFile(file, check.why);
  }
  e.name = name;
  ++count_;
  loadTextures(e);
  return &e;
}

}  // namespace floeplay
