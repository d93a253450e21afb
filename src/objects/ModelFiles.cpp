/*
 * Fetches a whole model image by name, from a folder or from a map in memory, and reports the
 * outcome as a status.
 */
#include "objects/ModelFiles.h"

namespace floeplay {

file::ReadStatus FolderModelFiles::read(const std::string& name, mdl::Image& out) {
  const std::string path = folder_.empty() ? name : folder_ + "/" + name;
  return file::readWholeFile(path, kMaxModelFileBytes, out);
}

file::ReadStatus MemoryModelFiles::read(const std::string& name, mdl::Image& out) {
  auto it = files_.find(name);
  if (it == files_.end()) return file::ReadStatus::CannotOpen;
  try {
    out = it->second;
  } catch (const std::bad_alloc&) {
    // Drops whatever out held, since the copy did not complete.
    out = mdl::Image();
    return file::ReadStatus::OutOfMemory;
  }
  ++reads_;
  return file::ReadStatus::Ok;
}

}  // namespace floeplay
