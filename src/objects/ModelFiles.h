// Where the model store reads its files from: the model folder on disk, or images held in memory (tests, the fuzz
// target, tools that build a model before looking at it).
#pragma once

#include <map>
#include <string>

#include "objects/ModelFormat.h"

namespace floeplay {

class ModelFileProvider {
 public:
  virtual ~ModelFileProvider() = default;
  // The whole file, or false when it cannot be opened or read.
  virtual bool read(const std::string& name, mdl::Image& out) = 0;
};

// Files under a folder ("model" relative to the installation folder, by default).
class FolderModelFiles : public ModelFileProvider {
 public:
  explicit FolderModelFiles(std::string folder = "model") : folder_(std::move(folder)) {}
  bool read(const std::string& name, mdl::Image& out) override;
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

class MemoryModelFiles : public ModelFileProvider {
 public:
  void add(const std::string& name, mdl::Image image) { files_[name] = std::move(image); }
  bool read(const std::string& name, mdl::Image& out) override;
  int reads() const { return reads_; }  // successful reads so far

 private:
  std::map<std::string, mdl::Image> files_;
  int reads_ = 0;
};

}  // namespace floeplay
