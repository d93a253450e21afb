// The model store reading its files from a folder on disk: what is not a regular model file (a folder, a named
// pipe, a file far too large, no name at all) is a file that cannot be opened or is refused, with one line naming
// the file whose bytes are at fault; never an exception, a wait or a huge allocation.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ModelFixtures.h"
#include "objects/ModelFormat.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;
using namespace mdl;
using testing::ModelRefused;

class ModelFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "floeplay-model-XXXXXX").string();
    dir_ = ::mkdtemp(t.data());
    files_ = FolderModelFiles(dir_.string());
    modelStore().release();
    modelStore().create();
    modelStore().setFiles(&files_);
    previousHook_ = setModelErrorHook(testing::throwRefusal);
  }
  void TearDown() override {
    modelStore().setFiles(nullptr);
    modelStore().release();
    setModelErrorHook(previousHook_);
    fs::remove_all(dir_);
  }
  void write(const std::string& name, const Image& bytes) const {
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void writeSet(const ModelDesc& d, const std::string& name) const {
    for (const auto& [file, bytes] : writeModel(d, name)) write(file, bytes);
  }
  // The line the store reports for the name ("" when it is accepted).
  static std::string refusal(const std::string& name) {
    try {
      modelStore().attachModel(name);
    } catch (const ModelRefused& r) {
      return r.line;
    }
    return "";
  }
  static ModelDesc withTextureFile() {
    ModelDesc d = testing::basicModel();
    d.separateTextureFile = true;
    return d;
  }

  fs::path dir_;
  FolderModelFiles files_;
  ModelErrorHook previousHook_ = nullptr;
};

TEST_F(ModelFolder, WhatIsNotARegularFileCannotBeOpened) {
  fs::create_directories(dir_ / "gull1.mdl");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.mdl").c_str(), 0600), 0);  // no writer: an ordinary open waits for one
  EXPECT_EQ(refusal("gull1.mdl"), "unable to open gull1.mdl\n");
  EXPECT_EQ(refusal("pipe.mdl"), "unable to open pipe.mdl\n");
  EXPECT_EQ(refusal(""), "unable to open \n");  // the folder itself
  EXPECT_EQ(refusal("none.mdl"), "unable to open none.mdl\n");
  EXPECT_EQ(modelStore().count(), 0);
}

TEST_F(ModelFolder, AFileFarLargerThanAnyModelIsRefusedUnread) {
  const fs::path huge = dir_ / "bear.mdl";
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);  // 1 GB, sparse: nothing on disk
    ::close(fd);
  }
  EXPECT_EQ(refusal("bear.mdl"), "bad model file bear.mdl: file too large\n");
  rusage usage{};
  ASSERT_EQ(::getrusage(RUSAGE_SELF, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "peak resident kilobytes";  // far below the file's size
}

TEST_F(ModelFolder, TheLineNamesTheFileWhoseBytesAreWrong) {
  struct Case {
    const char* what;
    const char* file;      // the file damaged, as written for "bear.mdl"
    int64_t at;            // the byte offset overwritten (from the end when negative)
    int32_t value;         // written there, or -1: the file is cut to `at` bytes
    const char* expected;  // the start of the line
  } cases[] = {
      {"texture file cut short", "bearT.mdl", 100, -1, "bad model file bearT.mdl: "},
      {"texture file empty", "bearT.mdl", 0, -1, "bad model file bearT.mdl: "},
      {"texture table beyond the texture file", "bearT.mdl", kHdrTextureOffset, 1 << 30,
       "bad model file bearT.mdl: texture table lies outside the file"},
      {"skin table beyond the texture file", "bearT.mdl", kHdrSkinOffset, 1 << 30,
       "bad model file bearT.mdl: skin table lies outside the file"},
      {"bone table beyond the main file", "bear.mdl", kHdrBoneOffset, 1 << 30,
       "bad model file bear.mdl: bone table lies outside the file"},
      {"group file cut short", "bear01.mdl", 8, -1, "bad model file bear01.mdl: "},
      {"group file empty", "bear01.mdl", 0, -1, "bad model file bear01.mdl: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    modelStore().release();
    modelStore().create();
    ModelDesc d = withTextureFile();
    d.sequences[1].group = 1;
    for (auto [name, bytes] : writeModel(d, "bear.mdl")) {
      if (name == c.file) {
        if (c.value == -1)
          bytes.resize(static_cast<size_t>(c.at));
        else
          std::memcpy(bytes.data() + c.at, &c.value, 4);
      }
      write(name, bytes);
    }
    const std::string line = refusal("bear.mdl");
    EXPECT_EQ(line.rfind(c.expected, 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  }
}

TEST_F(ModelFolder, ADamagedMainFileIsNamedBeforeTheFilesItNamesAreLookedFor) {
  auto set = writeModel(withTextureFile(), "bear.mdl");
  ASSERT_EQ(set[1].first, "bearT.mdl");
  Image main = set[0].second;
  main.resize(main.size() - 40);  // its triangle commands cut off
  write("bear.mdl", main);        // and no bearT.mdl beside it
  const std::string line = refusal("bear.mdl");
  EXPECT_EQ(line.rfind("bad model file bear.mdl: ", 0), 0u) << line;
}

TEST_F(ModelFolder, ASoundSetOnDiskIsRead) {
  ModelDesc d = withTextureFile();
  d.sequences[1].group = 1;
  writeSet(d, "bear.mdl");
  const ModelEntry* e = modelStore().attachModel("bear.mdl");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->files.hasTextureFile());
  EXPECT_FALSE(e->files.groups[0].empty());
}

TEST(ModelStoreDefaultHook, LoadOfNoNameSaysUnableToOpenAndEndsWithCodeOne) {
  const fs::path dir = fs::temp_directory_path() / ("floeplay-model-none-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The default hook writes the line on standard output; a run that ends any other way (an escaping exception
  // aborts) fails the exit code.
  EXPECT_EXIT(
      {
        if (std::freopen((dir / "out.txt").c_str(), "w", stdout) == nullptr) std::_Exit(3);
        ModelStore store;
        store.create();
        FolderModelFiles files(dir.string());
        store.setFiles(&files);
        store.attachModel("");
      },
      ::testing::ExitedWithCode(1), "");
  std::ifstream in(dir / "out.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "unable to open ");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace floeplay
