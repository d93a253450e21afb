// The one way outside files are opened: a regular file within its reader's limit, read whole (or its first part);
// a folder, a named pipe, a missing file or a file over the limit is refused before anything is allocated, and the
// open never waits.
#include "platform/file/OutsideFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace floeplay::file {
namespace {

namespace fs = std::filesystem;

class OutsideFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "floeplay-file-XXXXXX").string();
    dir_ = ::mkdtemp(t.data());
    std::ofstream(dir_ / "ten.bin", std::ios::binary) << "0123456789";
    std::ofstream(dir_ / "empty.bin", std::ios::binary);
    fs::create_directories(dir_ / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    const int fd = ::open((dir_ / "sparse.bin").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{200} << 20), 0);
    ::close(fd);
    fs::create_symlink(dir_ / "ten.bin", dir_ / "link.bin");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(OutsideFileTest, OnlyARegularFileWithinTheLimitIsRead) {
  struct Case {
    const char* name;
    size_t limit;
    ReadStatus status;
    std::string bytes;
  } cases[] = {
      {"ten.bin", 10, ReadStatus::Ok, "0123456789"},
      {"link.bin", 10, ReadStatus::Ok, "0123456789"},  // a link to a regular file is that file
      {"empty.bin", 10, ReadStatus::Ok, ""},
      {"ten.bin", 9, ReadStatus::TooLarge, ""},
      {"sparse.bin", size_t{64} << 20, ReadStatus::TooLarge, ""},
      {"folder", 1 << 20, ReadStatus::NotAFile, ""},
      {"pipe", 1 << 20, ReadStatus::NotAFile, ""},  // with no writer, a blocking open would never return
      {"missing.bin", 1 << 20, ReadStatus::CannotOpen, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(5, 'x');  // whatever was there goes
    EXPECT_EQ(readWholeFile(path(c.name), c.limit, bytes), c.status);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
    std::string text = "old";
    EXPECT_EQ(readWholeFile(path(c.name), c.limit, text), c.status);
    EXPECT_EQ(text, c.bytes);
  }
}

TEST_F(OutsideFileTest, TheStartOfALargerFileIsReadUpToTheLimit) {
  std::string text;
  EXPECT_EQ(readFileStart(path("ten.bin"), 4, text), ReadStatus::Ok);
  EXPECT_EQ(text, "0123");
  EXPECT_EQ(readFileStart(path("sparse.bin"), 16, text), ReadStatus::Ok);
  EXPECT_EQ(text, std::string(16, '\0'));
  EXPECT_EQ(readFileStart(path("pipe"), 16, text), ReadStatus::NotAFile);
  EXPECT_EQ(text, "");
}

TEST_F(OutsideFileTest, ReadingAgainReusesTheStorage) {
  std::vector<uint8_t> bytes;
  bytes.reserve(64);
  const uint8_t* storage = bytes.data();
  ASSERT_EQ(readWholeFile(path("ten.bin"), 64, bytes), ReadStatus::Ok);
  EXPECT_EQ(bytes.data(), storage);
  ASSERT_EQ(readWholeFile(path("folder"), 64, bytes), ReadStatus::NotAFile);
  EXPECT_GE(bytes.capacity(), 64u);  // a refusal keeps the storage for the next read
}

}  // namespace
}  // namespace floeplay::file
