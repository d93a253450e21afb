// The installation folder the installer records in the per-user store, the installed folder the program falls
// back to when nothing is stored, and where "options.dat" is kept.
#pragma once

#include <string>

namespace floeplay {

constexpr const char* kInstallerKey = "SOFTWARE\\Microsoft\\Installer\\Floeplay";
constexpr const char* kInstallFolderValue = "init_in";
constexpr const char* kNoInstallFolder = "nothing";
// Room for the folder's text with its terminating zero; a longer value counts as unreadable.
constexpr size_t kInstallFolderCapacity = 1000;
// The installed folder below the installation prefix (<prefix>/share/floeplay).
constexpr const char* kInstalledFolderName = "floeplay";

// Opens the process's store (creating the key when missing) and keeps it open.
void openInstallerStore();
// The stored folder, or "nothing" when it is not set or cannot be read.
std::string installFolder();
// False when the store cannot be written (or the text is too long to read back).
bool setInstallFolder(const std::string& folder);

// The installed folder for a program at `executable`: <dir of executable>/../share/floeplay when it exists, else
// `dataDir`/floeplay (the build's data folder) when that exists, else empty.
std::string installedFolderFor(const std::string& executable, const std::string& dataDir);
// The folder to run from: the stored text unless it is "nothing", else the installed folder (empty: stay where we
// are).
std::string programFolderFor(const std::string& stored, const std::string& installed);
// True for a folder of a system installation (/usr and everything under it, after symbolic links), which the
// program never writes into, not even when it runs as root: no package owns a file made there.
bool isSystemFolder(const std::string& folder);
// The options file: "options.dat" in the current directory (the installation folder) when that folder is
// writable, else "options.dat" in `configFolder`.
std::string optionsPathFor(bool currentFolderWritable, const std::string& configFolder);

// At start-up: makes the program folder (stored, else installed) the current directory and settles the options
// path for the rest of the process: beside the media when that folder is writable and not a system folder.
void enterProgramFolder();
// The same for a program at `executable` built with the data folder `dataDir`.
void enterProgramFolder(const std::string& executable, const std::string& dataDir);
// The options file to load and save; "options.dat" (in the current directory) before enterProgramFolder().
const char* optionsPath();
// Before a save: creates the user's config folder when the options live there. False when it cannot be made.
bool prepareOptionsFolder();

}  // namespace floeplay
