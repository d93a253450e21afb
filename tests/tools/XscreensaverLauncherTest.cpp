// floeplay-xscreensaver as a host runs it, from the generated installation folder build/media: the scene appears
// in an X window the test made (given by --window-id or by XSCREENSAVER_WINDOW) at that window's size, SIGTERM
// ends it at once, by SIGTERM after its release as every hack ends, and bad switches are refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/PngWriter.h"

// Last: Xlib defines macros (None, Bool, Status) that would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 320, kHeight = 200;
constexpr auto kStartDeadline = std::chrono::seconds(20);  // llvmpipe start-up under a loaded machine
constexpr auto kEndDeadline = std::chrono::seconds(5);
constexpr auto kSceneSeconds = std::chrono::seconds(8);  // past the loading screen, into the show

// Starts the launcher with its own config folder, whose store names build/media.
pid_t spawn(const std::vector<std::string>& args, const std::string& config, const std::string& hostWindow) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (hostWindow.empty())
    ::unsetenv("XSCREENSAVER_WINDOW");
  else
    ::setenv("XSCREENSAVER_WINDOW", hostWindow.c_str(), 1);
  std::vector<char*> argv;
  const std::string exe = FLOEPLAY_BUILD_DIR "/floeplay-xscreensaver";
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(exe.c_str(), argv.data());
  ::_exit(127);
}

// Waits for the child up to the deadline; its exit status, or -1 when it is still running (then it is killed).
int waitFor(pid_t pid, std::chrono::milliseconds deadline, double* tookMs = nullptr) {
  const auto start = Clock::now();
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      if (tookMs) *tookMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() - start > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class HostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    if (!display_) GTEST_SKIP() << "no X display";
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, kWidth, kHeight, 0,
                                  BlackPixel(display_, screen), BlackPixel(display_, screen));
    XMapWindow(display_, window_);
    XSync(display_, False);
    std::string t = (fs::temp_directory_path() / "floeplay-xss-XXXXXX").string();
    folder_ = ::mkdtemp(t.data());
    const std::string store = "XDG_CONFIG_HOME='" + (folder_ / "config").string() +
                              "' '" FLOEPLAY_BUILD_DIR "/floeplay-tool' install-folder '" FLOEPLAY_BUILD_DIR "/media'";
    ASSERT_EQ(std::system(store.c_str()), 0);
  }
  void TearDown() override {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
    fs::remove_all(folder_);
  }

  // The window's pixels as RGBA; empty when they cannot be read.
  std::vector<uint8_t> grab() {
    XImage* image = XGetImage(display_, window_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        uint8_t* o = &rgba[(size_t(y) * kWidth + x) * 4];
        o[0] = uint8_t((p & image->red_mask) >> 16);
        o[1] = uint8_t((p & image->green_mask) >> 8);
        o[2] = uint8_t(p & image->blue_mask);
        o[3] = 255;
      }
    XDestroyImage(image);
    return rgba;
  }
  // Shares of the window that are no longer the black it was made with.
  double drawnShare(const std::vector<uint8_t>& rgba) {
    if (rgba.empty()) return 0;
    size_t drawn = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) drawn += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0;
    return double(drawn) / (rgba.size() / 4);
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  fs::path folder_;
};

TEST_F(HostWindow, SceneFillsTheGivenWindowAndSigtermEndsItAtOnce) {
  struct Way {
    const char* name;
    bool byArgument;  // --window-id; otherwise XSCREENSAVER_WINDOW with --root, as desktop hosts start hacks
  };
  for (const Way& way : {Way{"window-id", true}, Way{"environment", false}}) {
    SCOPED_TRACE(way.name);
    XClearWindow(display_, window_);
    XSync(display_, False);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window_);
    const pid_t pid = way.byArgument ? spawn({"--window-id", id, "--no-sound", "--no-music"}, folder_ / "config", "")
                                     : spawn({"-root"}, folder_ / "config", id);
    // Other tests share the X server and their windows may lie over ours for a moment, so a look that is not
    // fully drawn is taken again rather than trusted.
    const std::string png = std::string(FLOEPLAY_BUILD_DIR) + "/xscreensaver-" + way.name + ".png";
    std::vector<uint8_t> shot;
    bool sawFull = false;
    int status = -1;  // the exit status, once it has ended on its own
    const auto start = Clock::now();
    auto ended = [&] {
      int s = 0;
      if (status < 0 && ::waitpid(pid, &s, WNOHANG) == pid) status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
      return status >= 0;
    };
    // The first full frame is the loading screen; the show follows once the media are in.
    while (!ended() && Clock::now() - start < kStartDeadline) {
      const bool late = Clock::now() - start >= kSceneSeconds;
      shot = grab();
      if (drawnShare(shot) == 1.0) {
        sawFull = true;
        if (late) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!shot.empty()) floeplay::gfx::writePng(png, kWidth, kHeight, shot.data());

    if (status >= 0) {
      // Only an installation folder still missing media ends the show early (exit code 1, the reason printed).
      EXPECT_EQ(status, 1);
      if (fs::exists(FLOEPLAY_BUILD_DIR "/media/model/bear.mdl")) {
        ADD_FAILURE() << "ended on its own with status " << status;
      } else {
        std::printf("%s: build/media has no models yet: the show ended after the loading screen, which %s\n", way.name,
                    sawFull ? "filled the window" : "came and went between two looks");
      }
      continue;
    }
    // The show (every frame covers the whole window), at the window's size.
    EXPECT_EQ(drawnShare(shot), 1.0) << "see " << png;
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    double tookMs = 0;
    EXPECT_EQ(waitFor(pid, kEndDeadline, &tookMs), 128 + SIGTERM);
    RecordProperty(std::string("sigterm_ms_") + way.name, std::to_string(tookMs));
    std::printf("%s: ended %.1f ms after SIGTERM\n", way.name, tookMs);
  }
}

TEST_F(HostWindow, BadSwitchesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* env;
  };
  const Case cases[] = {
      {{"--window-id"}, ""},         {{"--window-id", "0xzz"}, ""},      {{"-window-id", "0"}, ""},
      {{"--brightness", "300"}, ""}, {{"--brightness=-1"}, ""},          {{"--bogus"}, ""},
      {{"-root"}, "not-a-window"},   {{"--window-id", "0x7654321"}, ""},  // no such window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.env);
    EXPECT_EQ(waitFor(spawn(c.args, folder_ / "config", c.env), kEndDeadline), 1);
  }
}

}  // namespace
