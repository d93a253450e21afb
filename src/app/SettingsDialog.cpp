/*
 * Brings the global options up to date from disk, lets the dialog work on control states derived
 * from them, and stores the outcome only on acceptance.
 */
#include "app/SettingsDialog.h"

#include "app/InstallFolder.h"
#include "app/SettingsDialogModel.h"
#include "app/options/Options.h"

namespace floeplay {

int runSettingsDialog(const dialog::DialogOwner& owner, const dialog::SettingsDialogHook& onShown) {
  loadOptions(optionsPath());
  // The model refers to the global record, so accept changes exactly what saveOptions writes.
  SettingsDialogModel model(options());
  const dialog::SettingsDialogResult result =
      dialog::runSettingsDialog(model.initialState(), SettingsDialogModel::resolutionLabels(), owner, onShown);
  if (!result.accepted) return 0;
  model.accept(result.state);
  (void)prepareOptionsFolder();  // failing that, the save fails silently as any other
  saveOptions(optionsPath());
  return 1;
}

}  // namespace floeplay
