// What the settings dialog means: which controls start checked for the loaded options, and what OK stores.
// The GTK view only shows and returns control states.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "app/options/Options.h"
#include "platform/dialog/SettingsDialogView.h"

namespace floeplay {

struct ResolutionChoice {
  int controlId;
  std::string_view text;
  int32_t screenWidth;
  int32_t screenHeight;
};

// In the order OK examines them. The last one is 1650 by 1280, as its label says.
constexpr std::array<ResolutionChoice, dialog::kResolutionButtonCount> kResolutionChoices{{
    {1045, "640x480", 640, 480},
    {1046, "800x600", 800, 600},
    {1047, "1024x768", 1024, 768},
    {1048, "1280x1024", 1280, 1024},
    {1028, "1650x1280", 1650, 1280},
}};

class SettingsDialogModel {
 public:
  explicit SettingsDialogModel(Options& values) : values_(values) {}

  // "Sound On"/"Music On" from soundOn/musicOn; the button whose width equals screenWidth (none when no width
  // matches).
  dialog::SettingsDialogState initialState() const;
  // OK: soundOn/musicOn become 1 or 0; a checked button sets width and height, none leaves both as they are.
  void accept(const dialog::SettingsDialogState& chosen);

  static std::array<std::string_view, dialog::kResolutionButtonCount> resolutionLabels();

 private:
  Options& values_;
};

}  // namespace floeplay
