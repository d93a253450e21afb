/*
 * Keeps the global options and the run overrides, which are applied last on loading so that they
 * win over the file.
 */
#include "app/options/Options.h"

#include "app/options/OptionsFile.h"

namespace floeplay {

namespace {
Options gOptions;

struct RunOverride {
  bool set = false;
  int32_t value = 0;
};
// Entry i belongs to kOptionsFields[i].
RunOverride gOverrides[kOptionsFieldCount];
}  // namespace

// Takes effect at the next loadOptions; the current record stays unchanged.
void setRunOverride(int32_t Options::*field, int32_t value) {
  for (int i = 0; i < kOptionsFieldCount; ++i)
    if (kOptionsFields[i].member == field) gOverrides[i] = {true, value};
}

void clearRunOverrides() {
  for (RunOverride& o : gOverrides) o = RunOverride{};
}

Options& options() {
  return gOptions;
}

void loadOptions(const char* fileName) {
  // Without this reset, fields missing from the file would keep their earlier values.
  gOptions = Options{};
  OptionsFile().read(fileName, gOptions);
  for (int i = 0; i < kOptionsFieldCount; ++i)
    if (gOverrides[i].set) gOptions.*kOptionsFields[i].member = gOverrides[i].value;
}

void saveOptions(const char* fileName) {
  (void)OptionsFile().write(fileName, gOptions);
}

}  // namespace floeplay
