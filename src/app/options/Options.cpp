#include "app/options/Options.h"

#include "app/options/OptionsFile.h"

namespace floeplay {

namespace {
Options gOptions;
}  // namespace

Options& options() {
  return gOptions;
}

void loadOptions(const char* fileName) {
  gOptions = Options{};
  OptionsFile().read(fileName, gOptions);
}

void saveOptions(const char* fileName) {
  (void)OptionsFile().write(fileName, gOptions);
}

}  // namespace floeplay
