// Media are found relative to the current folder (the installation folder). Every loader steps into the folder of
// its kind ("textures", "xfiles", "model", "sound") for a load and back out with ".." afterwards; this scope does
// both, so no call site can forget the way back.
#pragma once

namespace floeplay {

class MediaFolderScope {
 public:
  explicit MediaFolderScope(const char* folder);
  ~MediaFolderScope();
  MediaFolderScope(const MediaFolderScope&) = delete;
  MediaFolderScope& operator=(const MediaFolderScope&) = delete;

  // Whether the folder was entered; when it was not, the load happens (and fails) in the current folder and
  // nothing is left on the way out.
  bool entered() const { return entered_; }

 private:
  bool entered_ = false;
  int back_ = -1;  // the folder to return to
};

// True when a file or folder of that name exists relative to the current folder. When it does not and
// exitIfMissing is set, shows text with caption and ends the process with exit code 1.
bool checkFileExists(const char* name, const char* caption, const char* text, bool exitIfMissing);

// How a fatal message is shown before the process ends; the application installs its message box here.
using FatalMessageHook = void (*)(const char* caption, const char* text);
void setFatalMessageHook(FatalMessageHook hook);
// Shows the message through the hook (standard error when none is installed), runs the exit hook, exits with 1.
[[noreturn]] void fatalExit(const char* caption, const char* text);
// Run just before a fatal exit: the application's final clean-up.
using FatalCleanupHook = void (*)();
void setFatalCleanupHook(FatalCleanupHook hook);

}  // namespace floeplay
