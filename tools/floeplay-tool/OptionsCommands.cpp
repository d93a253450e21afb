// options show|set and install-folder: the settings file and the stored installation folder.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "app/InstallFolder.h"
#include "app/options/Options.h"
#include "app/options/OptionsFile.h"

namespace floeplay::tool {

namespace {

void showOptions(const std::string& path) {
  Options values;
  // Empty is accepted like Ok, so the command prints values for it; the other two results end the
  // command before anything is printed.
  switch (OptionsFile().read(path, values)) {
    case OptionsReadResult::Missing:
      throw ToolError{path + ": cannot be read"};
    case OptionsReadResult::Damaged:
      throw ToolError{path + ": damaged (length byte or checksum wrong); the program would use the defaults"};
    case OptionsReadResult::Empty:
    case OptionsReadResult::Ok:
      break;
  }
  for (const OptionsField& f : kOptionsFields)
    std::printf("%.*s=%d\n", static_cast<int>(f.name.size()), f.name.data(), static_cast<int>(values.*f.member));
}

int32_t parseValue(const std::string& assignment, const std::string& text) {
  // Must come first: strtoll on an empty string stops at once on the terminator, which would pass
  // the test below as 0.
  if (text.empty()) throw ToolError{"no value in '" + assignment + "'"};
  // strtoll sets errno on overflow but does not clear it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // "12a" stops at the a and is refused. 2147483648 fits a long long but is one above the 32-bit
  // limit, so it needs the range test; still larger numbers are caught by ERANGE.
  if (*end != '\0' || errno == ERANGE || v < std::numeric_limits<int32_t>::min() ||
      v > std::numeric_limits<int32_t>::max())
    throw ToolError{"not a 32-bit integer in '" + assignment + "'"};
  return static_cast<int32_t>(v);
}

void setOptions(const std::string& path, const std::vector<std::string>& assignments) {
  Options values;
  (void)OptionsFile().read(path, values);  // missing or damaged: start from the defaults
  // Assignments change only the values in memory, and the file is written once after the last of
  // them. One bad assignment therefore leaves the file as it was, and when a field is named twice
  // the later value wins.
  for (const std::string& a : assignments) {
    // Splits at the first equals sign, so in "a=1=2" the value is "1=2", which parseValue refuses.
    const size_t eq = a.find('=');
    if (eq == std::string::npos) throw ToolError{"expected field=value, got '" + a + "'"};
    const std::string name = a.substr(0, eq);
    const OptionsField* field = nullptr;
    for (const OptionsField& f : kOptionsFields)
      if (f.name == name) field = &f;
    if (!field) throw ToolError{"unknown field '" + name + "'"};
    values.*field->member = parseValue(a, a.substr(eq + 1));
  }
  if (!OptionsFile().write(path, values)) throw ToolError{path + ": cannot be written"};
}

void installFolderCommand(const std::string& folder, bool store) {
  // The flag says whether PATH was given at all, so an explicitly empty PATH is refused below and
  // not treated as a request to show the folder.
  if (!store) {
    std::printf("%s\n", installFolder().c_str());
    return;
  }
  if (folder.empty() || folder.find('\n') != std::string::npos) throw ToolError{"not a folder name"};
  if (!setInstallFolder(folder)) throw ToolError{"cannot store the installation folder"};
}

}  // namespace

void registerOptionsCommands(CLI::App& app) {
  CLI::App* opts = app.add_subcommand("options", "Show or change the settings file (options.dat)");
  opts->require_subcommand(1);

  // CLI11 fills these objects during parsing, after this function has returned. The callbacks hold
  // shared ownership so that they are still there.
  auto showPath = std::make_shared<std::string>();
  CLI::App* show = opts->add_subcommand("show", "Print the eleven values as field=value lines in file order");
  show->add_option("FILE", *showPath, "options file")->required();
  show->callback([showPath] { showOptions(*showPath); });

  auto setPath = std::make_shared<std::string>();
  auto assignments = std::make_shared<std::vector<std::string>>();
  CLI::App* set = opts->add_subcommand("set", "Change fields (defaults when the file is missing or damaged) and save");
  set->add_option("FILE", *setPath, "options file")->required();
  set->add_option("ASSIGNMENTS", *assignments, "field=value ...")->required();
  set->callback([setPath, assignments] { setOptions(*setPath, *assignments); });

  auto folder = std::make_shared<std::string>();
  CLI::App* install = app.add_subcommand("install-folder", "Show the stored installation folder, or store PATH");
  CLI::Option* pathOption = install->add_option("PATH", *folder, "folder to store");
  // PATH is optional, and its count tells a missing argument from an empty one. The option is
  // owned by the app, so the plain pointer stays good while the app does.
  install->callback([folder, pathOption] { installFolderCommand(*folder, pathOption->count() > 0); });
}

}  // namespace floeplay::tool
