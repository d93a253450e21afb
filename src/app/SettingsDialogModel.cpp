/*
 * Translates between the options record and the dialog's control states, with the position in
 * kResolutionChoices linking label, button and size.
 */
#include "app/SettingsDialogModel.h"

namespace floeplay {

dialog::SettingsDialogState SettingsDialogModel::initialState() const {
  dialog::SettingsDialogState s;
  s.soundOn = values_.soundOn != 0;
  s.musicOn = values_.musicOn != 0;
  // Only the width is compared, so a stored 1024 by 600 still checks the 1024x768 button.
  for (size_t i = 0; i < kResolutionChoices.size(); ++i)
    s.resolutionChecked[i] = kResolutionChoices[i].screenWidth == values_.screenWidth;
  return s;
}

void SettingsDialogModel::accept(const dialog::SettingsDialogState& chosen) {
  values_.soundOn = chosen.soundOn ? 1 : 0;
  values_.musicOn = chosen.musicOn ? 1 : 0;
  // The loop runs on after a match: if 640x480 and 1024x768 were both checked, the later entry
  // would win.
  for (size_t i = 0; i < kResolutionChoices.size(); ++i) {
    if (!chosen.resolutionChecked[i]) continue;
    values_.screenWidth = kResolutionChoices[i].screenWidth;
    values_.screenHeight = kResolutionChoices[i].screenHeight;
  }
}

std::array<std::string_view, dialog::kResolutionButtonCount> SettingsDialogModel::resolutionLabels() {
  std::array<std::string_view, dialog::kResolutionButtonCount> labels;
  for (size_t i = 0; i < kResolutionChoices.size(); ++i) labels[i] = kResolutionChoices[i].text;
  return labels;
}

}  // namespace floeplay
