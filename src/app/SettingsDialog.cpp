#include "app/SettingsDialog.h"

#include "app/SettingsDialogModel.h"
#include "app/options/Options.h"

namespace floeplay {

int runSettingsDialog(const dialog::DialogOwner& owner, const dialog::SettingsDialogHook& onShown) {
  loadOptions(kOptionsFileName);
  SettingsDialogModel model(options());
  const dialog::SettingsDialogResult result =
      dialog::runSettingsDialog(model.initialState(), SettingsDialogModel::resolutionLabels(), owner, onShown);
  if (!result.accepted) return 0;
  model.accept(result.state);
  saveOptions(kOptionsFileName);
  return 1;
}

}  // namespace floeplay
