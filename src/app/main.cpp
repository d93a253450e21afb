/*
 * Answers help and version requests directly and leaves every other command line to runEntryPoint,
 * whose result becomes the exit status. Both requests return before that call, so they never start
 * the screensaver or the settings dialog.
 */
#include <cstdio>
#include <cstring>

#include "app/EntryPoint.h"

namespace {

// The adjacent literals join into one string, so each line needs its own newline. A change to the
// switches or exit codes has to be repeated here by hand.
constexpr const char* kHelp =
    "Usage: floeplay [/s | /c[:WINDOW] | /p WINDOW | /l | /a]\n"
    "       floeplay --help | --version\n"
    "3D screensaver: a polar bear's winter festival on an ice floe.\n"
    "\n"
    "  /s                run the screensaver full screen on the first display (every other display is\n"
    "                    covered black); Escape, Space, Enter or a mouse button ends it\n"
    "  /c, /c:WINDOW     show the settings dialog (resolution, sound, music), over the X11 window WINDOW\n"
    "                    when one is given; the same with no switch at all\n"
    "  /p WINDOW, /l, /a end at once (there is no preview and no password dialog)\n"
    "  -h, --help        show this help and end\n"
    "  --version         show the version and end\n"
    "\n"
    "A switch may start with / or -, and only its first letter counts, in either case.\n"
    "\n"
    "Environment: FLOEPLAY_SOUNDFONT names the General MIDI soundfont of the music; SDL_VIDEODRIVER\n"
    "(x11 or wayland) chooses the display system.\n"
    "Exit status: 0 on every normal end (a key, a button, SIGTERM, SIGINT or SIGHUP); 1 when a required\n"
    "media file is missing or damaged, or when the screensaver cannot start.\n"
    "See floeplay(6).\n";

}  // namespace

// Only the first argument is examined: "/s --help" goes to runEntryPoint unchanged. The argc test
// comes first because argv[1] is null when no argument is given.
int main(int argc, char** argv) {
  // Only these exact words: every other argument keeps its screensaver meaning ("-h" alone would end at once).
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("floeplay %s\n", FLOEPLAY_VERSION);
    return 0;
  }
  return floeplay::runEntryPoint(argc, argv);
}
