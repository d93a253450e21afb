#include "objects/ModelFiles.h"

#include <cstdio>

namespace floeplay {

bool FolderModelFiles::read(const std::string& name, mdl::Image& out) {
  std::string path = folder_.empty() ? name : folder_ + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    ok = size == 0 || std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}

bool MemoryModelFiles::read(const std::string& name, mdl::Image& out) {
  auto it = files_.find(name);
  if (it == files_.end()) return false;
  out = it->second;
  ++reads_;
  return true;
}

}  // namespace floeplay
