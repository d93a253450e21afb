// floeplay-xscreensaver: the scene as a screensaver host's "hack". It speaks the hosts' conventions: --root
// (draw in the root window, or in $XSCREENSAVER_WINDOW when the host set it), --window-id ID, --fps (the frame
// rate drawn on the screen), plus the settings of its configuration file (--no-sound, --no-music, --brightness N),
// which hold for this run only. It ends at once on SIGTERM, which is how hosts stop a hack.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <signal.h>
#include <unistd.h>

#include "app/AppFramework.h"
#include "app/EntryPoint.h"
#include "app/InstallFolder.h"
#include "app/ScreensaverMode.h"
#include "app/options/Options.h"
#include "platform/display/SdlGraphicsSystem.h"
#include "platform/window/HostWindow.h"
#include "platform/window/Termination.h"

namespace floeplay {
namespace {

constexpr int kMaxBrightness = 255;

struct LaunchArgs {
  bool help = false;
  bool version = false;
  bool root = false;
  uint64_t windowId = 0;
  bool fps = false;
  bool noSound = false;
  bool noMusic = false;
  int brightness = -1;  // -1: as the options file says
};

constexpr const char* kUsage =
    "usage: floeplay-xscreensaver [--root] [--window-id ID] [--fps] [--no-sound] [--no-music] [--brightness 0-255]\n";

constexpr const char* kHelp =
    "Usage: floeplay-xscreensaver [--root] [--window-id ID] [--fps] [--no-sound] [--no-music]\n"
    "                             [--brightness 0-255]\n"
    "       floeplay-xscreensaver --help | --version\n"
    "Floeplay inside xscreensaver and compatible screensaver hosts: the scene drawn in the host's window.\n"
    "\n"
    "  --root            draw in $XSCREENSAVER_WINDOW when the host set it, otherwise in the root window\n"
    "  --window-id ID    draw in the X11 window ID (decimal, or hexadecimal after 0x)\n"
    "  --fps             draw the frame rate on the screen\n"
    "  --no-sound        no sound effects for this run\n"
    "  --no-music        no music for this run\n"
    "  --brightness N    the brightness (0 to 255) for this run\n"
    "  -h, --help        show this help and end\n"
    "  --version         show the version and end\n"
    "\n"
    "Options may be written with one dash or two, and a value may follow after '='. The settings hold for\n"
    "this run only; those of 'floeplay /c' are not changed. Without a window the scene runs full screen, as\n"
    "'floeplay /s' does. The host ends it with SIGTERM.\n"
    "See floeplay-xscreensaver(6).\n";

// Hosts write long options with one dash or two (-root, --root); "--name=value" is taken too.
bool matches(std::string_view arg, std::string_view name, std::string_view* inlineValue) {
  if (arg.starts_with("--"))
    arg.remove_prefix(2);
  else if (arg.starts_with("-"))
    arg.remove_prefix(1);
  else
    return false;
  if (arg == name) return true;
  if (inlineValue && arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    *inlineValue = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

bool parseBrightness(std::string_view text, int* out) {
  if (text.empty() || text.size() > 3) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > kMaxBrightness) return false;
  *out = v;
  return true;
}

// False (with the reason printed) on anything it does not know.
bool parseArgs(int argc, char** argv, LaunchArgs* a) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view value;
    auto takeValue = [&]() -> bool {
      if (!value.empty()) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if (matches(arg, "help", nullptr) || arg == "-h") {
      a->help = true;
    } else if (matches(arg, "version", nullptr)) {
      a->version = true;
    } else if (matches(arg, "root", nullptr)) {
      a->root = true;
    } else if (matches(arg, "fps", nullptr)) {
      a->fps = true;
    } else if (matches(arg, "no-sound", nullptr)) {
      a->noSound = true;
    } else if (matches(arg, "no-music", nullptr)) {
      a->noMusic = true;
    } else if (matches(arg, "window-id", &value)) {
      if (!takeValue() || (a->windowId = win::parseWindowId(value)) == 0) {
        std::fprintf(stderr, "floeplay-xscreensaver: --window-id needs an X window id\n");
        return false;
      }
    } else if (matches(arg, "brightness", &value)) {
      if (!takeValue() || !parseBrightness(value, &a->brightness)) {
        std::fprintf(stderr, "floeplay-xscreensaver: --brightness needs a number from 0 to 255\n");
        return false;
      }
    } else {
      std::fprintf(stderr, "floeplay-xscreensaver: unknown option '%.*s'\n", int(arg.size()), arg.data());
      return false;
    }
  }
  return true;
}

int launch(int argc, char** argv) {
  win::installTerminationHandler();
  // Nobody can answer a message box under a host (it holds the keyboard and mouse): messages go to standard
  // error, which hosts keep in their logs.
  ::setenv("FLOEPLAY_NONINTERACTIVE", "1", 1);
  LaunchArgs a;
  if (!parseArgs(argc, argv, &a)) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  if (a.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (a.version) {
    std::printf("floeplay-xscreensaver %s\n", FLOEPLAY_VERSION);
    return 0;
  }

  // The host's window: the given id, else the one the host put in the environment, else the root window when
  // asked; with none of them the scene opens its own full-screen window as "floeplay /s" does.
  uint64_t window = a.windowId;
  if (!window) {
    const char* env = std::getenv("XSCREENSAVER_WINDOW");
    if (env && env[0]) window = win::parseWindowId(env);
    if (!window && env && env[0]) {
      std::fprintf(stderr, "floeplay-xscreensaver: XSCREENSAVER_WINDOW is not a window id\n");
      return 1;
    }
  }
  if (!window && a.root) {
    window = win::rootWindowId();
    if (!window) {
      std::fprintf(stderr, "floeplay-xscreensaver: --root needs an X display\n");
      return 1;
    }
  }

  if (window && !win::windowExists(window)) {
    std::fprintf(stderr, "floeplay-xscreensaver: there is no X window 0x%llx\n",
                 static_cast<unsigned long long>(window));
    return 1;
  }

  if (a.noSound) setRunOverride(&Options::soundOn, 0);
  if (a.noMusic) setRunOverride(&Options::musicOn, 0);
  if (a.brightness >= 0) setRunOverride(&Options::brightness, a.brightness);

  enterProgramFolder();
  loadOptions(optionsPath());
  display::setHostWindow(window);
  setFrameStatsShown(a.fps);
  runMode() = RunMode::Screensaver;
  const int code = runScreensaver();
  // The run has released the device, the window and the audio; what is left is memory, which goes with the
  // process. Skipping the destructors of the process-wide objects saves the host's SIGTERM some 15 ms.
  std::fflush(nullptr);
  // Ended by the host's signal: end by that signal, as every hack does, so the host sees the death it asked for.
  if (win::terminationRequested()) {
    ::signal(SIGTERM, SIG_DFL);
    ::raise(SIGTERM);
  }
  ::_exit(code);
}

}  // namespace
}  // namespace floeplay

int main(int argc, char** argv) {
  return floeplay::launch(argc, argv);
}
