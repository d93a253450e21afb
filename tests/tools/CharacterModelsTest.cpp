// The generated character models in build/media/model: every animation and part variant the scene asks for is
// there, and the characters stand where the scene puts them (feet on the floe, the sizes the scene expects).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "objects/ModelFiles.h"
#include "objects/ModelStore.h"
#include "objects/ModelTextureCache.h"
#include "objects/SkinnedModel.h"
#include "platform/gfx/RecordingDevice.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kBearAnimations = {
    "idle",           "wave_hand",    "sad_wait",          "wild_wait",    "sneeze",
    "cheer_foot",     "shake_hand_1", "shake_hand_2",      "shake_head",   "gum_take",
    "gum_burst",      "clear_tree",   "play_harp",         "dress_hat",    "wizard",
    "lights_on_off",  "lights_dance", "firework_dance",    "bengal_dance", "sit_dance",
    "open_champagne", "blow_dudka",   "start_wait_rocket", "wait_rocket",  "rocket_burst",
    "head_up",        "head_down",    "clear_eyes",        "clear_face"};
const std::vector<std::string> kGullAnimations = {"idle1", "fly1", "to_idle1", "from_idle1"};
const std::vector<std::string> kAlbatrossAnimations = {
    "fly",  "fly2",         "shocked",      "down_for_rocket", "draw_rocket", "draw_rocket_finish",
    "wait", "burst_rocket", "head_up_wait", "head_down",       "dance",       "ready_fly"};

class CharacterModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(FLOEPLAY_BUILD_DIR) / "media" / "model";
    ASSERT_TRUE(fs::exists(folder_ / "bear.mdl")) << "build the media first: " << folder_;
    files_ = FolderModelFiles(folder_.string());
    modelStore().release();
    modelStore().create();
    modelStore().setFiles(&files_);
  }
  void TearDown() override {
    modelStore().setFiles(nullptr);
    modelStore().release();
  }

  // The box (model units, the file's own axes) around everything the model draws at its current frame.
  struct Box {
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    float size(int i) const { return hi[i] - lo[i]; }
  };
  // The vertices of each draw the model makes at its current frame (model units, the file's own axes).
  std::vector<std::vector<std::array<float, 3>>> drawnByDraw(SkinnedModel& m) {
    gfx::RecordingDevice device;
    m.createVertexBuffer(device);
    m.draw(device, textures_);
    std::vector<std::vector<std::array<float, 3>>> out;
    for (const gfx::DrawRecord& d : device.draws()) {
      out.emplace_back();
      for (uint32_t i = 0; i < d.vertexCount(); ++i) {
        gfx::WorldVertex v = d.vertex<gfx::WorldVertex>(i);
        out.back().push_back({v.x, -v.y, v.z});  // the drawing mirrors y
      }
    }
    m.releaseVertexBuffer();
    return out;
  }

  Box drawn(SkinnedModel& m) {
    Box b;
    for (const auto& draw : drawnByDraw(m)) {
      for (const auto& p : draw) {
        for (int k = 0; k < 3; ++k) {
          b.lo[k] = std::min(b.lo[k], p[k]);
          b.hi[k] = std::max(b.hi[k], p[k]);
        }
      }
    }
    return b;
  }

  // Sum over the drawn triangles of a . (b x c) / 6, in the coordinates the drawing hands the device (the file's
  // y mirrored): the volume the surface encloses, signed by the way its triangles wind.
  double signedVolume(SkinnedModel& m) {
    gfx::RecordingDevice device;
    m.createVertexBuffer(device);
    m.draw(device, textures_);
    double v = 0;
    for (const gfx::DrawRecord& d : device.draws()) {
      for (uint32_t i = 0; i + 2 < d.vertexCount(); i += 3) {
        gfx::WorldVertex a = d.vertex<gfx::WorldVertex>(i), b = d.vertex<gfx::WorldVertex>(i + 1),
                         c = d.vertex<gfx::WorldVertex>(i + 2);
        v += (a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
      }
    }
    m.releaseVertexBuffer();
    return v;
  }

  fs::path folder_;
  FolderModelFiles files_;
  SimpleModelTextureCache textures_{"", nullptr};
};

TEST_F(CharacterModelsTest, EveryAnimationTheScenePlaysIsInItsModel) {
  const std::vector<std::pair<std::string, const std::vector<std::string>*>> models = {
      {"bear.mdl", &kBearAnimations}, {"gull1.mdl", &kGullAnimations}, {"albatros.mdl", &kAlbatrossAnimations}};
  for (const auto& [file, names] : models) {
    SkinnedModel m(file, {0, 0, 0});
    ASSERT_TRUE(m.loaded()) << file;
    for (const std::string& n : *names) {
      m.play(n.c_str());
      EXPECT_EQ(std::string(m.animationName()), n) << file << " has no " << n;
      EXPECT_GT(m.frameCount(), 2) << file << " " << n;
    }
  }
}

// Whatever names the scene code plays must exist in one of the characters (names taken from the sources, so a
// new action cannot go out with a missing animation).
TEST_F(CharacterModelsTest, NamesPlayedInTheSceneSourcesExist) {
  fs::path source = fs::path(FLOEPLAY_FIXTURES).parent_path().parent_path() / "src";
  std::set<std::string> all(kBearAnimations.begin(), kBearAnimations.end());
  all.insert(kGullAnimations.begin(), kGullAnimations.end());
  all.insert(kAlbatrossAnimations.begin(), kAlbatrossAnimations.end());
  const std::regex played(R"(play\(\"([a-z0-9_]+)\"\))");
  for (const char* layer : {"scene", "particles"}) {
    if (!fs::exists(source / layer)) continue;
    for (const auto& e : fs::recursive_directory_iterator(source / layer)) {
      if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
      std::ifstream in(e.path());
      std::stringstream ss;
      ss << in.rdbuf();
      std::string text = ss.str();
      for (std::sregex_iterator it(text.begin(), text.end(), played), end; it != end; ++it)
        EXPECT_TRUE(all.count((*it)[1].str())) << e.path() << " plays " << (*it)[1].str();
    }
  }
}

TEST_F(CharacterModelsTest, EveryPartVariantTheActionsSelectExists) {
  SkinnedModel bear("bear.mdl", {0, 0, 0});
  // part -> highest variant the actions and the rocket select.
  const int highest[] = {0, 3, 1, 1, 1, 1, 2, 1, 2, 2};
  for (int part = 1; part <= 9; ++part) {
    for (int v = highest[part]; v >= 0; --v) EXPECT_EQ(bear.selectSubmodel(part, v), v) << "part " << part;
  }
  // Variant 0 is the rest look: the props are hidden at rest.
  for (int part = 2; part <= 9; ++part) EXPECT_EQ(bear.shownSubmodel(part), 0);

  SkinnedModel albatross("albatros.mdl", {0, 0, 0});
  EXPECT_EQ(albatross.selectSubmodel(1, 1), 1);
  EXPECT_EQ(albatross.selectSubmodel(1, 0), 0);
  EXPECT_EQ(albatross.selectSkinFamily(1), 1);
  const mdl::Image& t = modelStore().attachModel("albatros.mdl")->files.textures();
  EXPECT_EQ(mdl::readI32(t, mdl::kHdrSkinFamilyCount), 2) << "a clean and a sooty family";
}

TEST_F(CharacterModelsTest, TheHarpAnimationCoversTheHarpTrack) {
  SkinnedModel bear("bear.mdl", {0, 0, 0});
  bear.play("play_harp");
  // The harp track (at most 17.8 s) plays from 0.15 to 0.95 of the animation; before 0.15 the bear gets ready in
  // silence, which must stay short.
  float seconds = 0;
  const mdl::Image& m = modelStore().attachModel("bear.mdl")->files.main;
  for (int s = 0; s < mdl::readI32(m, mdl::kHdrSequenceCount); ++s) {
    int64_t at = mdl::readI32(m, mdl::kHdrSequenceOffset) + int64_t{s} * mdl::kSequenceSize;
    if (std::string(reinterpret_cast<const char*>(m.data() + at)) == "play_harp")
      seconds = (mdl::readI32(m, at + mdl::kSeqFrameCount) - 1) / mdl::readF32(m, at + mdl::kSeqFps);
  }
  EXPECT_GE(seconds * 0.8f, 17.8f - 0.05f);
  EXPECT_LT(seconds * 0.15f, 3.5f);
}

// The eyelids sit back inside the head while his eyes are open and come forward over the eyes when they shut:
// open at rest and while he looks up at the sky, shut in the moment of the sneeze. Measured as the lids bone's
// place in the head's own frame (x toward his back), so the head's own turn does not count.
TEST_F(CharacterModelsTest, TheBearsEyesOpenAtRestAndShutForTheSneeze) {
  constexpr int kHead = 5, kLids = 24;  // bone indices of "bear.mdl"
  const mdl::Image& m = modelStore().attachModel("bear.mdl")->files.main;
  ASSERT_GT(mdl::readI32(m, mdl::kHdrBoneCount), kLids);
  SkinnedModel bear("bear.mdl", {0, 0, 0});
  auto lidsBack = [&](const char* anim, float fraction) {
    bear.play(anim);
    bear.setCurrentFrame((bear.frameCount() - 1) * fraction);
    bear.computePose();
    const BoneMatrix& h = SkinnedModel::boneMatrix(kHead);
    const BoneMatrix& l = SkinnedModel::boneMatrix(kLids);
    float d[3] = {l.m[0][3] - h.m[0][3], l.m[1][3] - h.m[1][3], l.m[2][3] - h.m[2][3]};
    return h.m[0][0] * d[0] + h.m[1][0] * d[1] + h.m[2][0] * d[2];  // the head's x axis
  };
  const struct {
    const char* anim;
    float fraction;
    bool shut;
  } cases[] = {{"idle", 0, false},
               {"wave_hand", 0.5f, false},
               {"head_up", 0.5f, false},
               {"sneeze", 0.45f, true},
               {"sneeze", 0.5f, true}};
  for (const auto& c : cases) {
    float x = lidsBack(c.anim, c.fraction);
    if (c.shut)
      EXPECT_LT(x, -6.5f) << c.anim << " at " << c.fraction << ": the eyes should be shut";
    else
      EXPECT_GT(x, -5.0f) << c.anim << " at " << c.fraction << ": the eyes should be open";
  }
}

// The bear stands about 55 units tall with his feet on the origin, and no motion but a hop or the sitting
// dance takes his feet through the floe; the birds are the sizes the scene draws them at.
TEST_F(CharacterModelsTest, CharactersStandOnTheFloeAtTheirSizes) {
  SkinnedModel bear("bear.mdl", {0, 0, 0});
  Box rest = drawn(bear);
  EXPECT_NEAR(rest.lo[2], 0, 0.6f);
  EXPECT_NEAR(rest.hi[2], 55, 4);
  for (const std::string& n : kBearAnimations) {
    bear.play(n.c_str());
    float span = bear.frameCount() - 1;
    for (int i = 0; i < 24; ++i) {
      bear.setCurrentFrame(span * i / 24.0f);
      Box b = drawn(bear);
      EXPECT_GT(b.lo[2], -1.0f) << n << " at " << i / 24.0f << " sinks into the floe";
      if (n != "firework_dance" && n != "cheer_foot" && n != "sit_dance") {
        EXPECT_LT(b.lo[2], 1.0f) << n << " at " << i / 24.0f << " floats";
      }
    }
  }

  SkinnedModel gull("gull1.mdl", {0, 0, 0});
  gull.play("idle1");
  EXPECT_NEAR(drawn(gull).size(1), 200, 15) << "wingspan";

  SkinnedModel albatross("albatros.mdl", {0, 0, 0});
  albatross.play("wait");
  Box standing = drawn(albatross);
  EXPECT_NEAR(standing.lo[2], 0, 0.6f);
  EXPECT_NEAR(standing.hi[2], 50, 8);
}

// A prop handed from one place to another (the hat from his paw onto his head, the bottle from his right paw to
// his left) is in both places at the moment the actions switch between the two looks.
TEST_F(CharacterModelsTest, PropsChangeHandsWhereTheyMeet) {
  struct Look {
    int part, variant;
  };
  struct Handover {
    const char* animation;
    float at;  // fraction of the animation where the actions switch
    Look before, after;
  };
  const Handover cases[] = {{"dress_hat", 0.65f, {5, 1}, {2, 1}}, {"open_champagne", 0.175f, {8, 1}, {8, 2}}};
  for (const Handover& h : cases) {
    SkinnedModel bear("bear.mdl", {0, 0, 0});
    bear.play(h.animation);
    bear.setCurrentFrame(h.at * (bear.frameCount() - 1));
    Box bare = drawn(bear);
    bear.selectSubmodel(h.before.part, h.before.variant);
    Box before = drawn(bear);
    bear.selectSubmodel(h.before.part, 0);
    bear.selectSubmodel(h.after.part, h.after.variant);
    Box after = drawn(bear);
    float shows = 0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(before.lo[k], after.lo[k], 1.0f) << h.animation << " axis " << k;
      EXPECT_NEAR(before.hi[k], after.hi[k], 1.0f) << h.animation << " axis " << k;
      shows = std::max({shows, bare.lo[k] - before.lo[k], before.hi[k] - bare.hi[k]});
    }
    EXPECT_GT(shows, 2.0f) << h.animation << ": the prop stands out of the bear";
  }
}

// His friend the snowman stands on the ice at his right whatever he does (a step, a spin, a dance), except that it
// hops out of his way and back for the sparkler dance; in both handshakes its mitten is in his right paw. Its draws
// are the ones wholly beyond his right side at rest.
TEST_F(CharacterModelsTest, TheSnowmanStandsStillAndPutsItsMittenInHisPaw) {
  constexpr int kPawR = 12;  // bone index of the right paw in "bear.mdl"
  SkinnedModel bear("bear.mdl", {0, 0, 0});
  bear.play("idle");
  std::vector<size_t> snowman;
  const auto rest = drawnByDraw(bear);
  for (size_t d = 0; d < rest.size(); ++d)
    if (!rest[d].empty() && std::all_of(rest[d].begin(), rest[d].end(), [](const auto& p) { return p[1] > 25; }))
      snowman.push_back(d);
  ASSERT_FALSE(snowman.empty()) << "no snowman at his right";
  auto extent = [&](const std::vector<std::vector<std::array<float, 3>>>& draws, int axis, bool top) {
    float e = top ? -1e30f : 1e30f;
    for (size_t d : snowman)
      for (const auto& p : draws.at(d)) e = top ? std::max(e, p[axis]) : std::min(e, p[axis]);
    return e;
  };
  const float foot = extent(rest, 2, false), farSide = extent(rest, 1, true);
  EXPECT_NEAR(foot, 0, 0.6f);
  for (const std::string& n : kBearAnimations) {
    bear.play(n.c_str());
    float span = bear.frameCount() - 1;
    const bool aside = n == "bengal_dance";
    for (int i = 0; i <= 12; ++i) {
      if (aside && i > 0 && i < 12) continue;
      bear.setCurrentFrame(span * i / 12.0f);
      const auto draws = drawnByDraw(bear);
      ASSERT_EQ(draws.size(), rest.size()) << n;
      EXPECT_NEAR(extent(draws, 2, false), foot, 0.05f) << n << " at " << i / 12.0f;
      EXPECT_NEAR(extent(draws, 1, true), farSide, 0.05f) << n << " at " << i / 12.0f;
    }
  }
  // How near the snowman comes to the middle of his right paw.
  auto gap = [&](const char* anim, float fraction) {
    bear.play(anim);
    bear.setCurrentFrame((bear.frameCount() - 1) * fraction);
    const auto draws = drawnByDraw(bear);
    const BoneMatrix& paw = SkinnedModel::boneMatrix(kPawR);
    float best = 1e30f;
    for (size_t d : snowman)
      for (const auto& p : draws.at(d))
        best = std::min(best, std::hypot(p[0] - paw.m[0][3], p[1] - paw.m[1][3], p[2] - paw.m[2][3]));
    return best;
  };
  for (const char* shake : {"shake_hand_1", "shake_hand_2"}) {
    EXPECT_LT(gap(shake, 0.5f), 4.0f) << shake << ": the mitten should be in his paw";
    EXPECT_GT(gap(shake, 0.0f), 8.0f) << shake << ": the paws meet only in the middle";
  }
  EXPECT_GT(gap("idle", 0.5f), 8.0f);
  // Out of the way of the arm he reaches to the sparkler with: wholly beyond it.
  EXPECT_GT(gap("bengal_dance", 0.5f), 10.0f);
}

// The device culls counter-clockwise triangles, so every closed surface must wind the way that keeps its outside:
// drawn inside out, a character still shows its silhouette but its props and face looks vanish behind its fur.
TEST_F(CharacterModelsTest, SurfacesWindOutward) {
  for (const char* file : {"bear.mdl", "gull1.mdl", "albatros.mdl"}) {
    SkinnedModel m(file, {0, 0, 0});
    for (int part = 1; part < 10; ++part) m.selectSubmodel(part, 1);
    double v = signedVolume(m);
    EXPECT_GT(v, 1000) << file;
  }
}

}  // namespace
}  // namespace floeplay
