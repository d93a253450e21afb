// The installation folder the installer records in the per-user store.
#pragma once

#include <string>

namespace floeplay {

constexpr const char* kInstallerKey = "SOFTWARE\\Microsoft\\Installer\\Floeplay";
constexpr const char* kInstallFolderValue = "init_in";
constexpr const char* kNoInstallFolder = "nothing";
// Room for the folder's text with its terminating zero; a longer value counts as unreadable.
constexpr size_t kInstallFolderCapacity = 1000;

// Opens the process's store (creating the key when missing) and keeps it open.
void openInstallerStore();
// The stored folder, or "nothing" when it is not set or cannot be read.
std::string installFolder();
// False when the store cannot be written (or the text is too long to read back).
bool setInstallFolder(const std::string& folder);

}  // namespace floeplay
