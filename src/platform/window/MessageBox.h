// Message boxes for errors and warnings. When FLOEPLAY_NONINTERACTIVE is set, or there is no display to show a
// box on, the text goes to standard error instead, so nothing ever waits on a dialog in tests or capture.
#pragma once

namespace floeplay::win {

enum class MessageIcon { Error, Warning };

void showMessageBox(const char* title, const char* text, MessageIcon icon);

// True when message boxes would go to standard error.
bool messagesToStandardError();

}  // namespace floeplay::win
