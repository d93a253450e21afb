/*
 * Changes the working directory for the life of a scope and ends the process through two optional
 * hooks. The directory belongs to the whole process, so relative paths on other threads move too.
 */
#include "render/MediaFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace floeplay {

namespace {
FatalMessageHook gFatalMessage = nullptr;
FatalCleanupHook gFatalCleanup = nullptr;
}  // namespace

MediaFolderScope::MediaFolderScope(const char* folder) {
  // Remember where we came from: ".." would lead elsewhere when the media folder is a symbolic link.
  back_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  entered_ = ::chdir(folder) == 0;
}

MediaFolderScope::~MediaFolderScope() {
  // A failed entry leaves nothing to undo, but the descriptor is still closed below.
  if (entered_) {
    [[maybe_unused]] int ignored = back_ >= 0 ? ::fchdir(back_) : ::chdir("..");
  }
  if (back_ >= 0) ::close(back_);
}

void setFatalMessageHook(FatalMessageHook hook) {
  gFatalMessage = hook;
}
void setFatalCleanupHook(FatalCleanupHook hook) {
  gFatalCleanup = hook;
}

void fatalExit(const char* caption, const char* text) {
  if (gFatalMessage) {
    gFatalMessage(caption, text);
  } else {
    std::fprintf(stderr, "%s: %s\n", caption, text);
  }
  if (gFatalCleanup) gFatalCleanup();
  // std::exit does not unwind the stack, so a MediaFolderScope still open on it never restores its
  // folder.
  std::exit(1);
}

bool checkFileExists(const char* name, const char* caption, const char* text, bool exitIfMissing) {
  struct stat st;
  if (::stat(name, &st) == 0) return true;
  if (exitIfMissing) fatalExit(caption, text);
  return false;
}

}  // namespace floeplay
