// floeplay-capture running the whole screensaver: the same seed replays the same frames, trace and audio; the
// program runs without a soundfont; and, with the generated installation folder, the start of the show.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "InstallFixture.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<nlohmann::json> readTrace(const fs::path& p) {
  std::vector<nlohmann::json> out;
  std::ifstream in(p);
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

int capture(const std::string& args, const std::string& env = "") {
  const std::string cmd = env + " " + std::string(FLOEPLAY_BUILD_DIR) + "/floeplay-capture " + args + " 2>&1";
  return std::system(cmd.c_str());
}

class ProgramCapture : public ::testing::Test {
 protected:
  testing::InstallFixture folder;
  fs::path out(const std::string& name) const { return fs::path(folder.root()) / name; }
  std::string run(const std::string& tag, int seed) const {
    return "--folder " + folder.root() + " --fps 10 --seconds 3 --size 640x480 --seed " + std::to_string(seed) +
           " --shot 0:" + out(tag + "-0.png").string() + " --shot 2.5:" + out(tag + "-2.5.png").string() + " --trace " +
           out(tag + ".jsonl").string() + " --audio " + out(tag + ".wav").string();
  }
};

TEST_F(ProgramCapture, SameSeedGivesIdenticalFramesTraceAndAudio) {
  ASSERT_EQ(capture(run("a", 5)), 0);
  ASSERT_EQ(capture(run("b", 5)), 0);
  ASSERT_EQ(capture(run("c", 6)), 0);
  for (const char* part : {"-0.png", "-2.5.png", ".jsonl", ".wav"}) {
    const std::string a = readFile(out(std::string("a") + part));
    ASSERT_FALSE(a.empty()) << part;
    EXPECT_EQ(a, readFile(out(std::string("b") + part))) << part;
  }
  // Another seed places the gulls and floes elsewhere.
  EXPECT_NE(readFile(out("a-0.png")), readFile(out("c-0.png")));
  // Time moves the scene.
  EXPECT_NE(readFile(out("a-0.png")), readFile(out("a-2.5.png")));

  // The trace: scene seconds from 0 on, every line one of the five kinds.
  const auto trace = readTrace(out("a.jsonl"));
  ASSERT_FALSE(trace.empty());
  double last = 0;
  for (const auto& e : trace) {
    ASSERT_TRUE(e.contains("t") && e.contains("e")) << e.dump();
    EXPECT_GE(e["t"].get<double>(), last);
    last = e["t"].get<double>();
    const std::string kind = e["e"];
    EXPECT_TRUE(kind == "anim" || kind == "sound" || kind == "track" || kind == "add" || kind == "remove") << kind;
    if (kind == "anim") {
      EXPECT_TRUE(e.contains("model") && e.contains("name")) << e.dump();
    }
  }
  EXPECT_LE(last, 3.0);
  // Three seconds of stereo 16-bit audio at the mixer's rate (a frame beyond, for the frame at 3 s).
  const size_t wavBytes = readFile(out("a.wav")).size();
  EXPECT_GE(wavBytes, 44u + 3u * 48000u * 4u);
  EXPECT_LE(wavBytes, 44u + 3u * 48000u * 4u + 48000u * 4u / 10u + 4u);
}

TEST_F(ProgramCapture, WithoutASoundfontItRunsSilentOfMusic) {
  ASSERT_EQ(capture(run("quiet", 5), "FLOEPLAY_SOUNDFONT=/nonexistent/none.sf2"), 0);
  const auto trace = readTrace(out("quiet.jsonl"));
  for (const auto& e : trace) EXPECT_NE(e["e"], "track") << "the music system is not ready";
  EXPECT_FALSE(readFile(out("quiet-2.5.png")).empty());
}

TEST(ProgramCaptureArguments, MissingFolderAndBadShotsAreRefused) {
  EXPECT_NE(capture("--folder /nonexistent/floeplay --seconds 0"), 0);
  EXPECT_NE(capture("--shot 3"), 0);
  EXPECT_NE(capture("--shot -1:x.png"), 0);
}

// The generated installation folder, once it holds everything the scene loads.
fs::path generatedMedia() {
  return fs::path(FLOEPLAY_BUILD_DIR) / "media";
}
bool generatedMediaComplete(std::string* missing) {
  for (const char* f : {"lights1.txt", "xfiles/iceberg.x", "model/bear.mdl", "model/gull1.mdl", "model/albatros.mdl",
                        "sound/click.wav", "midi/musiclist.txt"})
    if (!fs::exists(generatedMedia() / f)) {
      *missing = f;
      return false;
    }
  return true;
}

TEST(GeneratedMedia, TheShowStartsWithTrackThreeAndTheFirstAircraftAtForty) {
  std::string missing;
  if (!generatedMediaComplete(&missing))
    GTEST_SKIP() << "build/media has no " << missing << " yet: the whole program cannot load its scene";
  const fs::path dir = fs::temp_directory_path() / ("floeplay-generated-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(capture("--folder " + generatedMedia().string() +
                    " --fps 10 --seconds 41 --size 640x480 --seed 3 --trace " + (dir / "t.jsonl").string()),
            0);
  const auto trace = readTrace(dir / "t.jsonl");
  fs::remove_all(dir);
  int planes = 0;
  bool sawTrack = false;
  for (const auto& e : trace) {
    if (e["e"] == "track" && !sawTrack) {
      EXPECT_EQ(e["index"], 3) << "the running order opens with track 3";
      sawTrack = true;
    }
    if (e["e"] == "add" && e["list"] == "planes") {
      EXPECT_GE(e["t"].get<double>(), 39.9) << "no aircraft before 40 seconds";
      ++planes;
    }
  }
  EXPECT_EQ(planes, 1);
  if (!std::getenv("FLOEPLAY_SOUNDFONT") && fs::exists("/usr/share/sounds/sf2/default-GM.sf2")) {
    EXPECT_TRUE(sawTrack) << "with a soundfont the music starts";
  }
}

}  // namespace
}  // namespace floeplay
