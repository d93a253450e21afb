// floeplay-capture end to end: same arguments, same frames; and the frames show what the test scene's states say.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool readPng(const fs::path& p, int* w, int* h, std::vector<uint8_t>* rgba) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, p.c_str())) return false;
  img.format = PNG_FORMAT_RGBA;
  rgba->resize(PNG_IMAGE_SIZE(img));
  *w = static_cast<int>(img.width);
  *h = static_cast<int>(img.height);
  return png_image_finish_read(&img, nullptr, rgba->data(), 0, nullptr) != 0;
}

int run(const std::string& args) {
  std::string cmd = std::string(FLOEPLAY_BUILD_DIR) + "/floeplay-capture --test-scene " + args + " 2>&1";
  return std::system(cmd.c_str());
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("floeplay-capture-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(CaptureTest, SameArgumentsGiveIdenticalFrames) {
  for (const char* name : {"a", "b"}) {
    std::string args = "--fps 30 --seconds 1 --size 320x240 --seed 7 --shot 0.5:" + (dir_ / name).string() +
                       "-half.png --shot 1:" + (dir_ / name).string() + "-end.png";
    ASSERT_EQ(run(args), 0);
  }
  for (const char* shot : {"-half.png", "-end.png"}) {
    std::string a = readFile(dir_ / (std::string("a") + shot)), b = readFile(dir_ / (std::string("b") + shot));
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b) << shot;
  }
  // Time moves the scene.
  EXPECT_NE(readFile(dir_ / "a-half.png"), readFile(dir_ / "a-end.png"));
}

TEST_F(CaptureTest, FrameShowsSkyCubeAndBlendedQuad) {
  fs::path shot = dir_ / "first.png";
  ASSERT_EQ(run("--seconds 0 --size 640x480 --seed 1 --shot 0:" + shot.string()), 0);
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  ASSERT_TRUE(readPng(shot, &w, &h, &px));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
  // The clear colour in the corner.
  EXPECT_EQ(at(5, 5)[0], 0);
  EXPECT_EQ(at(5, 5)[1], 153);
  EXPECT_EQ(at(5, 5)[2], 255);
  // The first quad alone over the sky: its seeded colour at alpha 128/255 blended over sky blue.
  uint32_t r = 1u * 1103515245u + 12345u;
  uint32_t rgb = (r >> 8) & 0xFFFFFF;
  const int sky[3] = {0, 153, 255};
  const int quad[3] = {int(rgb >> 16) & 255, int(rgb >> 8) & 255, int(rgb) & 255};
  float a = 128.0f / 255.0f;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(at(40, 430)[c], quad[c] * a + sky[c] * (1 - a), 2.0) << c;
  // The cube's front face, lit and textured: neither sky nor black.
  const uint8_t* face = at(320, 250);
  EXPECT_FALSE(face[0] == 0 && face[1] == 153 && face[2] == 255);
  EXPECT_GT(face[0] + face[1] + face[2], 150);
}

// How two frames of the same size differ: the largest difference of any channel, and how many pixels differ at all
// and by more than one level. False when either cannot be read or their sizes differ.
struct FrameDifference {
  int worst = 0;
  size_t pixels = 0, differing = 0, beyondOne = 0;
};
bool compareFrames(const fs::path& first, const fs::path& second, FrameDifference* out) {
  int wa = 0, ha = 0, wb = 0, hb = 0;
  std::vector<uint8_t> a, b;
  if (!readPng(first, &wa, &ha, &a) || !readPng(second, &wb, &hb, &b) || a.size() != b.size()) return false;
  *out = {};
  out->pixels = a.size() / 4;
  for (size_t i = 0; i < a.size(); i += 4) {
    int d = 0;
    for (size_t k = 0; k < 4; ++k) d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
    out->worst = std::max(out->worst, d);
    out->differing += d != 0;
    out->beyondOne += d > 1;
  }
  return true;
}

// The sky that the far sea paints over is left out (its cells, or the far part of a cell cut across). The frames
// match those drawn with all of it: the cut moves the sky's remaining vertices nowhere, but the new corners of a
// cut cell carry colours and texture positions mixed from the old ones, so a pixel may round to the next level.
// Held: no channel more than 1 level apart, on at most 0.1 % of the pixels. The trace is the same.
TEST_F(CaptureTest, LeavingOutTheSkyUnderTheSeaKeepsTheFrames) {
  struct Run {
    const char* name;
    std::string args;
    std::vector<double> shots;
  };
  const Run runs[] = {
      {"opening", "--fps 10 --seconds 10", {3, 10}},
      {"fireworks", "--fps 10 --seconds 14 --rocket 1 --fireworks", {8, 14}},
      {"toys and lights", "--fps 2 --seconds 165", {160, 165}},
  };
  for (const Run& r : runs) {
    for (const char* mode : {"cut", "all"}) {
      std::string cmd = std::string(FLOEPLAY_BUILD_DIR) + "/floeplay-capture --folder " + FLOEPLAY_BUILD_DIR +
                        "/media --size 400x300 --seed 7 " + r.args + " --trace " + (dir_ / mode).string() + ".trace" +
                        (std::string(mode) == "all" ? " --draw-hidden" : "");
      for (double t : r.shots)
        cmd += " --shot " + std::to_string(t) + ":" + (dir_ / mode).string() + std::to_string(int(t)) + ".png";
      ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0) << cmd;
    }
    EXPECT_EQ(readFile(dir_ / "cut.trace"), readFile(dir_ / "all.trace")) << r.name;
    for (double t : r.shots) {
      const std::string shot = std::to_string(int(t)) + ".png";
      FrameDifference d;
      ASSERT_TRUE(compareFrames(dir_ / ("cut" + shot), dir_ / ("all" + shot), &d)) << r.name << " at " << t;
      std::printf("%s at %g s: %zu of %zu pixels differ, by at most %d\n", r.name, t, d.differing, d.pixels, d.worst);
      EXPECT_LE(d.worst, 1) << r.name << " at " << t;
      EXPECT_LE(d.differing, d.pixels / 1000) << r.name << " at " << t;
    }
  }
}

// The two cloud layers drawn in one draw give the frames of drawing them one after the other. Not to the level
// everywhere: two draws round the picture to 8 bits between them, and one draw hands the blend a premultiplied
// colour and a coverage, each rounded to 8 bits. Held: no channel more than 2 levels apart, more than 1 on at most
// 0.2 % of the pixels, any difference on at most a third of them. The trace is the same.
TEST_F(CaptureTest, TheSkyInOneDrawKeepsTheFramesOfTwo) {
  struct Run {
    const char* name;
    std::string args;
    std::vector<double> shots;
  };
  const Run runs[] = {
      {"opening", "--fps 10 --seconds 10", {3, 10}},
      {"fireworks", "--fps 10 --seconds 22 --rocket 1 --fireworks", {22}},
      {"toys and lights", "--fps 2 --seconds 165", {165}},
  };
  for (const Run& r : runs) {
    for (const char* mode : {"one", "two"}) {
      std::string cmd = std::string(FLOEPLAY_BUILD_DIR) + "/floeplay-capture --folder " + FLOEPLAY_BUILD_DIR +
                        "/media --size 640x480 --seed 7 --draw-shots-only " + r.args + " --trace " +
                        (dir_ / mode).string() + ".trace" + (std::string(mode) == "two" ? " --sky-two-passes" : "");
      for (double t : r.shots)
        cmd += " --shot " + std::to_string(t) + ":" + (dir_ / mode).string() + std::to_string(int(t)) + ".png";
      ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0) << cmd;
    }
    EXPECT_EQ(readFile(dir_ / "one.trace"), readFile(dir_ / "two.trace")) << r.name;
    for (double t : r.shots) {
      const std::string shot = std::to_string(int(t)) + ".png";
      FrameDifference d;
      ASSERT_TRUE(compareFrames(dir_ / ("one" + shot), dir_ / ("two" + shot), &d)) << r.name << " at " << t;
      std::printf("%s at %g s: %zu of %zu pixels differ, %zu by more than 1, by at most %d\n", r.name, t, d.differing,
                  d.pixels, d.beyondOne, d.worst);
      EXPECT_LE(d.worst, 2) << r.name << " at " << t;
      EXPECT_LE(d.beyondOne, d.pixels / 500) << r.name << " at " << t;
      EXPECT_LE(d.differing, d.pixels / 3) << r.name << " at " << t;
    }
  }
}

// Each part the capture can leave out is gone from the frame, and only that part: with all four left out, only the
// clear colour is left; with one, the frame is neither the whole nor the empty one.
TEST_F(CaptureTest, LeavingOutPartsOfThePicture) {
  auto shoot = [&](const std::string& name, const std::string& leaveOut) {
    std::string cmd =
        std::string(FLOEPLAY_BUILD_DIR) + "/floeplay-capture --folder " + FLOEPLAY_BUILD_DIR +
        "/media --size 640x480 --seed 7 --fps 10 --seconds 3 --draw-shots-only --shot 3:" + (dir_ / name).string() +
        ".png" + (leaveOut.empty() ? "" : " --leave-out " + leaveOut);
    EXPECT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0) << cmd;
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    EXPECT_TRUE(readPng(dir_ / (name + ".png"), &w, &h, &px)) << name;
    return px;
  };
  const std::vector<uint8_t> whole = shoot("whole", ""), empty = shoot("empty", "sky,sea,meshes,sprites");
  ASSERT_FALSE(empty.empty());
  for (size_t i = 0; i < empty.size(); i += 4) {
    ASSERT_EQ(empty[i], 0) << i / 4;
    ASSERT_EQ(empty[i + 1], 153) << i / 4;
    ASSERT_EQ(empty[i + 2], 255) << i / 4;
  }
  for (const char* part : {"sky", "sea", "meshes", "sprites"}) {
    const std::vector<uint8_t> without = shoot(std::string("without-") + part, part);
    EXPECT_NE(without, whole) << part;
    EXPECT_NE(without, empty) << part;
  }
}

TEST_F(CaptureTest, RejectsBadArguments) {
  EXPECT_NE(run("--size 12x"), 0);
  EXPECT_NE(run("--shot nocolon"), 0);
  EXPECT_NE(run("--shot 1:"), 0);
  EXPECT_NE(run("--fps 0"), 0);
  EXPECT_NE(run("--shot 1e400:x.png"), 0);
  EXPECT_NE(run("--shot -1:x.png"), 0);
  EXPECT_NE(run("--leave-out trees"), 0);
}

}  // namespace
