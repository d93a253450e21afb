/*
 * Checks a store of named strings kept in a text file: which folder it defaults to, whether values
 * outlast the object that wrote them, and what reads give when the store is closed, garbled or
 * impossible to create. The fixture redirects two environment variables to a fresh temporary
 * folder before each test, so defaultStoreFolder() resolves inside it and the user's own settings
 * stay untouched. Tests then open a KeyStore on that folder under one shared key.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/store/KeyStore.h"

namespace floeplay::store {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "SOFTWARE\\Microsoft\\Installer\\Floeplay";

// Points XDG_CONFIG_HOME and HOME at a fresh folder for the test, and puts them back afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable named string, not a
    // literal or a temporary.
    std::string t = (fs::temp_directory_path() / "floeplay-store-XXXXXX").string();
    root_ = ::mkdtemp(t.data());
    save("XDG_CONFIG_HOME", oldConfig_, hadConfig_);
    save("HOME", oldHome_, hadHome_);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
  }
  void TearDown() override {
    restore("XDG_CONFIG_HOME", oldConfig_, hadConfig_);
    restore("HOME", oldHome_, hadHome_);
    fs::remove_all(root_);
  }
  static void save(const char* name, std::string& value, bool& had) {
    const char* v = std::getenv(name);
    // Unset and empty are different states, so the flag is kept beside the value; restore then
    // unsets a variable that never existed instead of leaving it empty.
    had = v != nullptr;
    if (v) value = v;
  }
  static void restore(const char* name, const std::string& value, bool had) {
    if (had) {
      ::setenv(name, value.c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  static std::string fileText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path root_;
  std::string oldConfig_, oldHome_;
  bool hadConfig_ = false, hadHome_ = false;
};

TEST_F(StoreTest, FolderFollowsXdgConfigHomeWithHomeConfigAsFallback) {
  EXPECT_EQ(defaultStoreFolder(), (root_ / "config" / "floeplay").string());
  ::setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(defaultStoreFolder(), (root_ / "home" / ".config" / "floeplay").string());
  ::setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(defaultStoreFolder(), (root_ / "home" / ".config" / "floeplay").string());
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(defaultStoreFolder(), (root_ / "home" / ".config" / "floeplay").string());
}

TEST_F(StoreTest, OpenCreatesTheKeyAndValuesSurviveReopening) {
  const std::string folder = defaultStoreFolder();
  {
    KeyStore s;
    ASSERT_TRUE(s.open(folder, kKey));
    EXPECT_TRUE(fs::exists(fs::path(folder) / kStoreFileName));
    EXPECT_NE(fileText(fs::path(folder) / kStoreFileName).find("[SOFTWARE\\Microsoft\\Installer\\Floeplay]"),
              std::string::npos);
    EXPECT_EQ(s.readString("init_in", "nothing", 1000), "nothing");
  }
  const std::string odd = "  /opt/Floe Play\\media\t[x]=ä;#";  // blanks, backslash, tab, brackets, UTF-8
  {
    KeyStore s;
    ASSERT_TRUE(s.open(folder, kKey));
    ASSERT_TRUE(s.writeString("init_in", odd));
  }
  KeyStore s;
  ASSERT_TRUE(s.open(folder, kKey));
  EXPECT_EQ(s.readString("init_in", "nothing", 1000), odd);
  // A value that does not fit the reader's room counts as unreadable.
  EXPECT_EQ(s.readString("init_in", "nothing", odd.size()), "nothing");
  // The room must cover one byte more than the text: as UTF-8 this value takes 31 bytes, so 31
  // yields the fallback and 32 yields the value.
  EXPECT_EQ(s.readString("init_in", "nothing", odd.size() + 1), odd);
}

TEST_F(StoreTest, ABrokenFileIsTreatedAsEmptyAndAClosedStoreGivesTheFallback) {
  const fs::path folder = defaultStoreFolder();
  fs::create_directories(folder);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before open() reads it.
  std::ofstream(folder / kStoreFileName) << "this is [not a key file\n\x01\x02";
  KeyStore s;
  EXPECT_EQ(s.readString("init_in", "nothing", 1000), "nothing");
  EXPECT_FALSE(s.writeString("init_in", "x"));
  ASSERT_TRUE(s.open(folder.string(), kKey));
  EXPECT_EQ(s.readString("init_in", "nothing", 1000), "nothing");
  EXPECT_TRUE(s.writeString("init_in", "/srv/floe"));
  s.close();
  EXPECT_EQ(s.readString("init_in", "nothing", 1000), "nothing");
}

TEST_F(StoreTest, AFolderThatCannotBeMadeFailsQuietly) {
  // A regular file sits where a parent folder is needed, so creating the folder fails whatever the
  // user's permissions, even for root.
  std::ofstream(root_ / "plainfile") << "x";
  KeyStore s;
  EXPECT_FALSE(s.open((root_ / "plainfile" / "floeplay").string(), kKey));
  EXPECT_FALSE(s.isOpen());
  EXPECT_EQ(s.readString("init_in", "nothing", 1000), "nothing");
}

}  // namespace
}  // namespace floeplay::store
