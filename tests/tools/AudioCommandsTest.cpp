/*
 * Runs the built floeplay-tool as a child process on sound files made for the test, and checks its
 * JSON and exit codes. The files go into a temporary folder named after the process id, which is
 * deleted at the end. Good input must exit with 0 before its output is parsed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "audio/AudioFixtures.h"

namespace floeplay {
namespace {

using namespace floeplay::testing;
namespace fs = std::filesystem;

struct ToolRun {
  int code;
  std::string out;
};

ToolRun tool(const std::string& args) {
  const std::string cmd = std::string(FLOEPLAY_BUILD_DIR) + "/floeplay-tool " + args + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[256];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  const int status = p ? pclose(p) : -1;
  // A child that did not exit normally gives -1, which cannot pass for the 1 expected on refused
  // input.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(AudioCommands, WavAndMidiInfo) {
  const fs::path dir = fs::temp_directory_path() / ("floeplay_tool_audio_" + std::to_string(::getpid()));
  writeFile(dir / "a.wav", toneWav(100, 2, 44100));
  writeFile(dir / "a.mid", smf(1, 480, {noteTrack(480, 3), noteTrack(480, 1, 1)}));
  writeFile(dir / "bad.bin", Bytes(40, 'z'));

  const ToolRun wav = tool("wav info " + (dir / "a.wav").string());
  ASSERT_EQ(wav.code, 0);
  // 400 data bytes are 100 frames of 2 channels at 2 bytes a sample.
  EXPECT_EQ(nlohmann::json::parse(wav.out),
            nlohmann::json({{"format", 1}, {"channels", 2}, {"rate", 44100}, {"bits", 16}, {"dataBytes", 400}}));

  const ToolRun midi = tool("midi info " + (dir / "a.mid").string());
  ASSERT_EQ(midi.code, 0);
  const auto j = nlohmann::json::parse(midi.out);
  EXPECT_EQ(j["division"], 480);
  EXPECT_EQ(j["tracks"], 2);
  EXPECT_EQ(j["ticks"], 3 * 480 + 1);
  // Whole-number division at each step: 1441 * 768 / 480 gives 2305, and 2305 / 1100 gives 2.
  EXPECT_EQ(j["length"], (1441 * 768 / 480) / 1100);

  for (const char* args : {"wav info ", "midi info "}) {
    EXPECT_EQ(tool(args + (dir / "bad.bin").string()).code, 1) << args;
    EXPECT_EQ(tool(args + (dir / "missing").string()).code, 1) << args;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace floeplay
