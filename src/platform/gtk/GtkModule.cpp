/*
 * Finds the module's file, loads it, checks its table and keeps the outcome for the life of the
 * process. The first call of table() or loadError() runs load(), which takes the paths from
 * candidatesFor() and settles on the first that exists. A failure is kept just like a success, so
 * there is no second attempt.
 */
#include "platform/gtk/GtkModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

namespace floeplay::gtkmodule {

namespace {

constexpr const char* kInstalledFromBin = FLOEPLAY_GTK_MODULE_FROM_BIN;

struct Loaded {
  const Table* table = nullptr;
  std::string error;
};

std::string executablePath() {
  char path[PATH_MAX];
  // readlink writes no terminator, so one byte is held back for it.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  path[n] = '\0';
  return path;
}

Loaded load() {
  Loaded loaded;
  const std::string executable = executablePath();
  const std::vector<std::string> candidates = candidatesFor(executable, kInstalledFromBin);
  if (candidates.empty()) {
    loaded.error = "cannot find the program's own folder for " + std::string(kModuleFileName);
    return loaded;
  }
  for (const std::string& path : candidates) {
    std::error_code ec;
    // With ec, a path that cannot be examined is skipped instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    // An absolute path: dlopen searches nothing. Bound at once, so a module that lacks something fails here.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A file that exists but fails to load ends the search; the next candidate only stands in for
    // an absent one.
    if (!handle) {
      const char* why = ::dlerror();
      loaded.error = "cannot load " + path + ": " + (why ? why : "unknown error");
      return loaded;
    }
    auto entry = reinterpret_cast<TableFunction>(::dlsym(handle, kTableSymbol));
    const Table* table = entry ? entry() : nullptr;
    if (!table || table->version != kTableVersion || table->size != sizeof(Table)) {
      loaded.error = path + " is not this build's module";
      return loaded;  // left loaded: its libraries may have started threads
    }
    loaded.table = table;
    return loaded;
  }
  loaded.error = std::string(kModuleFileName) + " is not installed beside " + executable;
  return loaded;
}

const Loaded& loadedModule() {
  // Initialised once even when threads race here, and never changed after, so the pointer
  // loadError() gives out stays valid.
  static const Loaded loaded = load();
  return loaded;
}

}  // namespace

std::vector<std::string> candidatesFor(const std::string& executable, std::string_view installedFromBin) {
  namespace fs = std::filesystem;
  const fs::path exe(executable);
  if (!exe.is_absolute() || !exe.has_parent_path()) return {};
  const fs::path folder = exe.parent_path();
  // From /opt/x/bin/app with ../lib/floeplay: /opt/x/bin/floeplay-gtk.so, then
  // /opt/x/lib/floeplay/floeplay-gtk.so.
  std::vector<std::string> out{(folder / kModuleFileName).lexically_normal().string()};
  if (!installedFromBin.empty()) {
    const std::string installed = (folder / installedFromBin / kModuleFileName).lexically_normal().string();
    if (installed != out.front()) out.push_back(installed);
  }
  return out;
}

const Table* table() {
  return loadedModule().table;
}

const char* loadError() {
  return loadedModule().error.c_str();
}

}  // namespace floeplay::gtkmodule
