#include "app/InstallFolder.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "app/options/Options.h"
#include "platform/store/KeyStore.h"

namespace floeplay {

namespace {

namespace fs = std::filesystem;

std::string gOptionsPath = kOptionsFileName;
std::string gOptionsFolder;  // the config folder to create before a save; empty when the options stay here

bool isFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

std::string executablePath() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace

void openInstallerStore() {
  store::KeyStore& s = store::keyStore();
  if (!s.isOpen()) (void)s.open(store::defaultStoreFolder(), kInstallerKey);
}

std::string installFolder() {
  openInstallerStore();
  return store::keyStore().readString(kInstallFolderValue, kNoInstallFolder, kInstallFolderCapacity);
}

bool setInstallFolder(const std::string& folder) {
  openInstallerStore();
  if (folder.size() + 1 > kInstallFolderCapacity) return false;
  return store::keyStore().writeString(kInstallFolderValue, folder);
}

std::string installedFolderFor(const std::string& executable, const std::string& dataDir) {
  if (!executable.empty()) {
    // /proc/self/exe has no symbolic links left, so <prefix>/bin/.. is <prefix> by text alone.
    const fs::path beside =
        (fs::path(executable).parent_path() / ".." / "share" / kInstalledFolderName).lexically_normal();
    if (isFolder(beside)) return beside.string();
  }
  if (!dataDir.empty()) {
    const fs::path built = fs::path(dataDir) / kInstalledFolderName;
    if (isFolder(built)) return built.string();
  }
  return {};
}

std::string programFolderFor(const std::string& stored, const std::string& installed) {
  return stored == kNoInstallFolder ? installed : stored;
}

bool isSystemFolder(const std::string& folder) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return false;
  auto part = p.begin();
  return part != p.end() && *part == "/" && ++part != p.end() && *part == "usr";
}

std::string optionsPathFor(bool currentFolderWritable, const std::string& configFolder) {
  if (currentFolderWritable) return kOptionsFileName;
  return (fs::path(configFolder) / kOptionsFileName).string();
}

void enterProgramFolder() {
  enterProgramFolder(executablePath(), FLOEPLAY_DATA_DIR);
}

void enterProgramFolder(const std::string& executable, const std::string& dataDir) {
  const std::string folder = programFolderFor(installFolder(), installedFolderFor(executable, dataDir));
  // With no folder (or one that is not there) the current directory stays as it is.
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    // not there: stay
  }
  // A per-user installation keeps its options beside the media; a system-wide one (read-only for us, and never
  // written even by root) keeps them in the user's config folder, made on the first save.
  const bool writable = ::access(".", W_OK) == 0 && !isSystemFolder(".");
  const std::string config = store::defaultStoreFolder();
  gOptionsPath = optionsPathFor(writable, config);
  gOptionsFolder = writable ? std::string() : config;
}

const char* optionsPath() {
  return gOptionsPath.c_str();
}

bool prepareOptionsFolder() {
  if (gOptionsFolder.empty() || isFolder(gOptionsFolder)) return true;
  std::error_code ec;
  fs::create_directories(gOptionsFolder, ec);
  fs::permissions(gOptionsFolder, fs::perms::owner_all, ec);  // the user's own settings, like the store beside them
  return isFolder(gOptionsFolder);
}

}  // namespace floeplay
