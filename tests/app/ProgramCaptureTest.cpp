// floeplay-capture running the whole screensaver: the same seed replays the same frames, trace and audio; the
// program runs without a soundfont; and, with the generated installation folder, the start of the show.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "InstallFixture.h"
#include "platform/gfx/PngWriter.h"
#include "platform/image/Image.h"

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

TEST_F(ProgramCapture, DrawingOnlyTheShotFramesGivesTheSameFramesTraceAndAudio) {
  // The frames between the shots are stepped without drawing: nothing the drawing does may reach the show.
  ASSERT_EQ(capture(run("every", 5)), 0);
  ASSERT_EQ(capture(run("shots", 5) + " --draw-shots-only"), 0);
  for (const char* part : {"-0.png", "-2.5.png", ".jsonl", ".wav"}) {
    const std::string every = readFile(out(std::string("every") + part));
    ASSERT_FALSE(every.empty()) << part;
    EXPECT_EQ(every, readFile(out(std::string("shots") + part))) << part;
  }
}

TEST_F(ProgramCapture, WithoutASoundfontItRunsSilentOfMusic) {
  ASSERT_EQ(capture(run("quiet", 5), "FLOEPLAY_SOUNDFONT=/nonexistent/none.sf2"), 0);
  const auto trace = readTrace(out("quiet.jsonl"));
  for (const auto& e : trace) EXPECT_NE(e["e"], "track") << "the music system is not ready";
  EXPECT_FALSE(readFile(out("quiet-2.5.png")).empty());
}

TEST_F(ProgramCapture, AMissingSceneFileEndsTheProgramWithExitCodeOne) {
  struct Case {
    const char* file;
    const char* said;
  } cases[] = {
      {"lights1.txt", "lights file not found"},
      {"xfiles/iceberg.x", "iceberg.x"},
      {"model/gull1.mdl", "gull1.mdl"},
  };
  for (const Case& c : cases) {
    const fs::path kept = out("kept");
    fs::rename(out(c.file), kept);
    const std::string said = out("said.txt").string();
    const int status =
        capture("--folder " + folder.root() + " --seconds 1 --trace " + out("t.jsonl").string() + " >" + said);
    fs::rename(kept, out(c.file));
    ASSERT_TRUE(WIFEXITED(status)) << c.file;
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.file;
    EXPECT_NE(readFile(said).find(c.said), std::string::npos) << readFile(said);
  }
}

TEST_F(ProgramCapture, HeadlessRunsTheSameShowAndReportsItsCounts) {
  // Drawing nothing changes nothing in the show: the trace is the one the GL run writes.
  ASSERT_EQ(capture(run("gl", 5)), 0);
  ASSERT_EQ(capture("--folder " + folder.root() + " --headless --fps 10 --seconds 3 --size 640x480 --seed 5 --trace " +
                    out("quiet.jsonl").string()),
            0);
  ASSERT_FALSE(readFile(out("gl.jsonl")).empty());
  EXPECT_EQ(readFile(out("gl.jsonl")), readFile(out("quiet.jsonl")));

  // The report: a header, a line after the first minute and one every --report-every seconds; its running totals
  // are the trace's.
  const std::string said = out("report.txt").string();
  ASSERT_EQ(capture("--folder " + folder.root() + " --headless --fps 10 --seconds 150 --seed 5 --report-every 50 " +
                    "--mix-rate 8000 --trace " + out("long.jsonl").string() + " >" + said),
            0);
  std::ifstream in(said);
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header.rfind("minute  rss_MB  objects  sprites", 0), 0u) << header;
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<double> row;
    for (double v; fields >> v;) row.push_back(v);
    ASSERT_EQ(row.size(), 12u) << line;
    rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 4u) << "at 50 s, 60 s, 100 s and 150 s";
  const double minutes[] = {50.0 / 60, 1, 100.0 / 60, 2.5};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(rows[i][0], minutes[i], 0.5) << i;
    EXPECT_GT(rows[i][1], 1.0) << "resident MB";
    EXPECT_GT(rows[i][2], 0) << "scene objects";
    EXPECT_GT(rows[i][8], 0) << "meshes";
  }
  long planes = 0, sounds = 0;
  for (const auto& e : readTrace(out("long.jsonl"))) {
    planes += e["e"] == "add" && e["list"] == "planes";
    sounds += e["e"] == "sound";
  }
  EXPECT_EQ(rows.back()[10], planes);
  EXPECT_EQ(rows.back()[11], sounds);
  EXPECT_GE(planes, 2) << "an aircraft every 40 seconds or so";
}

TEST(ProgramCaptureArguments, MissingFolderAndBadShotsAreRefused) {
  EXPECT_NE(capture("--folder /nonexistent/floeplay --seconds 0"), 0);
  EXPECT_NE(capture("--shot 3"), 0);
  EXPECT_NE(capture("--shot -1:x.png"), 0);
  EXPECT_EQ(capture("--headless --shot 1:x.png"), 2 << 8) << "nothing is drawn to shoot";
  EXPECT_EQ(capture("--headless --test-scene"), 2 << 8);
}

// The installation folder the build generates, with everything the scene loads.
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

// Reference frames: the shots at these seconds, shrunk by 4 in each direction, kept in tests/fixtures/app.
// When the generated media change on purpose, FLOEPLAY_UPDATE_REFERENCES=1 writes them afresh from the run.
constexpr int kReferenceSeconds[] = {1, 20, 45};
constexpr int kShrink = 4;

image::Image shrink(const image::Image& in) {
  image::Image out;
  out.width = in.width / kShrink;
  out.height = in.height / kShrink;
  out.pixels.resize(size_t(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < kShrink; ++dy)
          for (int dx = 0; dx < kShrink; ++dx)
            sum += in.pixels[(size_t(y * kShrink + dy) * in.width + size_t(x * kShrink + dx)) * 4 + c];
        out.pixels[(size_t(y) * out.width + x) * 4 + c] = uint8_t(sum / (kShrink * kShrink));
      }
  return out;
}

// One run of the generated folder (ctest runs every test in a process of its own, so one test holds all that
// the run shows): 45 seconds at 10 frames per second, seed 3.
TEST(GeneratedMedia, TheOpeningTheFirstAircraftAndTheReferenceFrames) {
  std::string missing;
  ASSERT_TRUE(generatedMediaComplete(&missing)) << "build/media has no " << missing;
  const fs::path dir = fs::temp_directory_path() / ("floeplay-generated-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string shots;
  for (int t : kReferenceSeconds)
    shots += " --shot " + std::to_string(t) + ":" + (dir / ("shot_" + std::to_string(t) + ".png")).string();
  ASSERT_EQ(capture("--folder " + generatedMedia().string() + " --fps 10 --seconds 45 --size 640x480 --seed 3" + shots +
                    " --trace " + (dir / "t.jsonl").string()),
            0);
  const auto trace = readTrace(dir / "t.jsonl");

  // The running order opens with track 3; the first aircraft comes at 40 seconds, not before.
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

  // The frames against the references.
  const fs::path refs = fs::path(FLOEPLAY_FIXTURES) / "app";
  const bool update = std::getenv("FLOEPLAY_UPDATE_REFERENCES") != nullptr;
  for (int t : kReferenceSeconds) {
    image::Image shot;
    ASSERT_TRUE(image::loadImage((dir / ("shot_" + std::to_string(t) + ".png")).string(), &shot)) << t;
    const image::Image small = shrink(shot);
    const fs::path refPath = refs / ("reference_" + std::to_string(t) + "s.png");
    if (update) {
      fs::create_directories(refs);
      ASSERT_TRUE(gfx::writePng(refPath.string(), small.width, small.height, small.pixels.data()));
      continue;
    }
    image::Image ref;
    ASSERT_TRUE(image::loadImage(refPath.string(), &ref)) << refPath << ": run with FLOEPLAY_UPDATE_REFERENCES=1";
    ASSERT_EQ(ref.width, small.width);
    ASSERT_EQ(ref.height, small.height);
    // Rounding differences move a channel by a few steps; a broken scene moves whole regions.
    double sum = 0;
    size_t far = 0;
    for (size_t i = 0; i < ref.pixels.size(); ++i) {
      if (i % 4 == 3) continue;
      const int d = std::abs(int(ref.pixels[i]) - int(small.pixels[i]));
      sum += d;
      far += d > 40;
    }
    const size_t channels = ref.pixels.size() / 4 * 3;
    EXPECT_LT(sum / double(channels), 6.0) << "frame at " << t << " s";
    EXPECT_LT(double(far) / double(channels), 0.03) << "frame at " << t << " s";
  }
  fs::remove_all(dir);
}

TEST(GeneratedMediaWithoutMusic, TheBearFollowsTheRandomSchedulerAndItsOpening) {
  std::string missing;
  ASSERT_TRUE(generatedMediaComplete(&missing)) << "build/media has no " << missing;
  const fs::path dir = fs::temp_directory_path() / ("floeplay-nomusic-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(capture("--folder " + generatedMedia().string() +
                        " --fps 10 --seconds 40 --size 640x480 --seed 3 --trace " + (dir / "t.jsonl").string(),
                    "FLOEPLAY_SOUNDFONT=/nonexistent/none.sf2"),
            0);
  const auto trace = readTrace(dir / "t.jsonl");
  fs::remove_all(dir);
  bool clearedTree = false;
  for (const auto& e : trace) {
    EXPECT_NE(e["e"], "track");
    if (e["e"] == "anim" && e["model"] == "bear.mdl" && e["name"] == "clear_tree") clearedTree = true;
  }
  EXPECT_TRUE(clearedTree) << "the opening sequence starts with clearing the tree";
}

}  // namespace
}  // namespace floeplay
