// Where the model store reads its files from: the model folder on disk, or images held in memory (tests, the fuzz
// target, tools that build a model before looking at it).
#pragma once

#include <map>
#include <string>

#include "objects/ModelFormat.h"
#include "platform/file/OutsideFile.h"

namespace floeplay {

// A model file larger than this is refused unread; the largest the show has is well under a megabyte.
constexpr size_t kMaxModelFileBytes = size_t{32} << 20;

class ModelFileProvider {
 public:
  virtual ~ModelFileProvider() = default;
  // The whole file into out; any other status leaves out empty.
  virtual file::ReadStatus read(const std::string& name, mdl::Image& out) = 0;
};

// Files under a folder ("model" relative to the installation folder, by default): regular files of at most
// kMaxModelFileBytes (a folder, a named pipe or a larger file is refused, see OutsideFile.h).
class FolderModelFiles : public ModelFileProvider {
 public:
  explicit FolderModelFiles(std::string folder = "model") : folder_(std::move(folder)) {}
  file::ReadStatus read(const std::string& name, mdl::Image& out) override;
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

class MemoryModelFiles : public ModelFileProvider {
 public:
  void add(const std::string& name, mdl::Image image) { files_[name] = std::move(image); }
  file::ReadStatus read(const std::string& name, mdl::Image& out) override;
  int reads() const { return reads_; }  // successful reads so far

 private:
  std::map<std::string, mdl::Image> files_;
  int reads_ = 0;
};

}  // namespace floeplay
