/*
 * Checks how a model built from a description plays its sequences, turns channel data into bone
 * matrices, and maps body, skin, controller and blend inputs to settings. A test edits the basic
 * description, adds it under a file name and constructs a SkinnedModel by that name, so the edits
 * must come before the add. Inputs and advance change only the model's state; computePose must run
 * before a matrix or adjustment is read. The matrices are reached through a static call, not per
 * model, so a reading belongs to the latest computePose. The quaternion and pose-blending
 * functions are tested directly at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ModelFixtures.h"
#include "objects/ModelMath.h"
#include "objects/SkinnedModel.h"

namespace floeplay {
namespace {

using testing::ModelStoreTest;

class AnimationTest : public ModelStoreTest {};

// The basic idle runs at 30 frames a second, so a 0.1 s step moves 3 frames. The last of the 31
// frames closes the loop, leaving 30 intervals: five steps reach 15, nine reach 27, and the tenth
// reaches 30, which wraps to 0.
TEST_F(AnimationTest, ThirtyOneFramesWrapOnTheTenthTenthOfASecond) {
  add(testing::basicModel(), "bear.mdl");
  SkinnedModel m("bear.mdl", {1, 2, 3});
  EXPECT_STREQ(m.animationName(), "idle");
  EXPECT_EQ(m.frame.position, (Vec3{1, 2, 3}));
  EXPECT_EQ(m.frameCount(), 31);
  for (int i = 0; i < 5; ++i) m.advance(0.1f);
  EXPECT_NEAR(m.currentFrame(), 15, 1e-4);
  for (int i = 5; i < 9; ++i) {
    m.advance(0.1f);
    EXPECT_FALSE(m.finished);
  }
  m.advance(0.1f);
  EXPECT_NEAR(m.currentFrame(), 0, 1e-4);
  EXPECT_TRUE(m.finished);
  m.advance(0.1f);
  // The finished flag marks only the step that wrapped. A caller must look at it before the next
  // advance, which clears it.
  EXPECT_FALSE(m.finished);
  EXPECT_NEAR(m.currentFrame(), 3, 1e-4);
}

// A long pause therefore cannot skip through a sequence: one second moves model a no further than
// 0.1 s moves b.
TEST_F(AnimationTest, AStepIsLimitedToATenthOfASecond) {
  add(testing::basicModel(), "bear.mdl");
  SkinnedModel a("bear.mdl", {}), b("bear.mdl", {});
  a.advance(1.0f);
  b.advance(0.1f);
  EXPECT_EQ(a.currentFrame(), b.currentFrame());
  EXPECT_EQ(a.previousFrame(), 0);
}

// One frame leaves zero intervals to wrap over, so the position has to stay at 0 without dividing
// by that length. Code waiting for finished would wait forever on such a sequence.
TEST_F(AnimationTest, OneFrameSequencesStayAtZeroAndNeverFinish) {
  ModelDesc d = testing::basicModel();
  d.sequences[0].frames = 1;
  add(d, "still.mdl");
  SkinnedModel m("still.mdl", {});
  for (int i = 0; i < 20; ++i) {
    m.advance(0.1f);
    EXPECT_EQ(m.currentFrame(), 0);
    EXPECT_FALSE(m.finished);
  }
}

TEST_F(AnimationTest, PlayOfAnUnknownNameChangesNothingAndRepeatedPlayRestarts) {
  ModelDesc d = testing::basicModel();
  d.sequences[1].frames = 3;  // wraps after two frames
  add(d, "bear.mdl");
  SkinnedModel m("bear.mdl", {});
  m.play("walk");
  m.advance(0.1f);
  m.advance(0.1f);
  ASSERT_TRUE(m.finished);
  m.advance(0.05f);
  // Set by hand so the unknown name has a raised flag to preserve; a restart would clear it, as
  // the later play of "walk" shows.
  m.finished = true;
  float at = m.currentFrame();
  m.play("run");
  EXPECT_EQ(m.sequence(), 1);
  EXPECT_EQ(m.currentFrame(), at);
  EXPECT_STREQ(m.animationName(), "walk");
  EXPECT_TRUE(m.finished);
  m.play("walk");
  EXPECT_EQ(m.currentFrame(), 0);
  EXPECT_FALSE(m.finished);
  m.play("Walk");  // names compare case-sensitively
  EXPECT_STREQ(m.animationName(), "walk");
}

// The animation name is the one last found by play, not the label of the current sequence: here
// sequence 0 is "stand", yet the name stays empty.
TEST_F(AnimationTest, AModelWithoutIdleStaysOnSequenceZero) {
  ModelDesc d = testing::basicModel();
  d.sequences[0].name = "stand";
  add(d, "bird.mdl");
  SkinnedModel m("bird.mdl", {});
  EXPECT_EQ(m.sequence(), 0);
  EXPECT_STREQ(m.animationName(), "");
  EXPECT_EQ(m.currentFrame(), 0);
}

// The z rotation of bone 0 read from a stream of two runs: valid 1 total 10 (value 100), then value 200.
// Scale 0.01 turns the values into 1 and 2 radians; the x position reads the same runs with scale 1.
class ValueStreamTest : public ModelStoreTest {
 protected:
  // The channel arguments begin with blend, bone and channel, where 0 is x position and 5 is z
  // rotation. Each value in the stream takes two bytes, low byte first, and the two runs of ten
  // cover all 20 frames.
  void SetUp() override {
    ModelStoreTest::SetUp();
    ModelDesc d = testing::basicModel();
    d.bones.resize(1);
    d.bones[0].scale[5] = 0.01f;
    ModelDesc::Sequence& s = d.sequences[0];
    s.frames = 20;
    s.fps = 10;  // one frame per tenth of a second
    std::vector<uint8_t> runs = {1, 10, 100, 0, 1, 10, 200, 0};
    s.channel(0, 0, 5, 1).raw = runs;
    s.channel(0, 0, 0, 1).raw = runs;
    d.bodyParts[0].submodels[0].vertices.assign(4, {0, 0, 0, 0});
    d.bodyParts[0].submodels[0].normals.assign(4, {0, 0, 0, 1});
    add(d, "runs.mdl");
  }
  // z angle of bone 0 from its matrix, and its x position.
  static float angle() {
    // A pure turn about z puts its cosine in m[0][0] and its sine in m[1][0], so atan2 gives the
    // angle back. This holds only while the other two rotations are zero, as they are here.
    const BoneMatrix& b = SkinnedModel::boneMatrix(0);
    return std::atan2(b.m[1][0], b.m[0][0]);
  }
  static float x() { return SkinnedModel::boneMatrix(0).m[0][3]; }
};

TEST_F(ValueStreamTest, ARunOfOneValidValueHoldsForItsTenFrames) {
  SkinnedModel m("runs.mdl", {});
  for (int f = 0; f < 9; ++f) {
    m.computePose();
    EXPECT_NEAR(angle(), 1.0f, 1e-5) << "frame " << f;
    EXPECT_NEAR(x(), 100, 1e-4) << "frame " << f;
    m.advance(0.05f);  // half-way to the next frame: still the same value
    m.computePose();
    EXPECT_NEAR(angle(), 1.0f, 1e-5) << "frame " << f + 0.5;
    m.advance(0.05f);
  }
  // Frame 9.5 is the run's last frame: both channels interpolate toward the next run's first value.
  m.advance(0.05f);
  ASSERT_NEAR(m.currentFrame(), 9.5f, 1e-4);
  m.computePose();
  EXPECT_NEAR(angle(), 1.5f, 1e-4);
  EXPECT_NEAR(x(), 150, 1e-3);
  m.advance(0.05f);
  m.computePose();
  EXPECT_NEAR(angle(), 2.0f, 1e-5);
  EXPECT_NEAR(x(), 200, 1e-4);
}

// Channels are decoded independently, so x and z must equal the defaults exactly. A 0.033 s step
// is 0.99 of a frame, which also tests positions between whole frames.
TEST_F(AnimationTest, AnUnanimatedChannelKeepsTheBoneDefaultInEveryFrame) {
  ModelDesc d = testing::basicModel();
  d.bones[1].value = {10, 20, 30, 0, 0, 0};
  d.sequences[0].channel(0, 1, 1, 2).frames = {0, 50, 100};  // only y moves
  add(d, "bear.mdl");
  SkinnedModel m("bear.mdl", {});
  for (int i = 0; i < 12; ++i) {
    m.computePose();
    EXPECT_EQ(SkinnedModel::boneMatrix(1).m[0][3], 10);
    EXPECT_EQ(SkinnedModel::boneMatrix(1).m[2][3], 30);
    m.advance(0.033f);
  }
}

// A bone matrix already includes its parent's, so it places the bone in model space rather than
// relative to the parent.
TEST_F(AnimationTest, ChildBonesAreCarriedByTheirParents) {
  ModelDesc d = testing::basicModel();
  d.bones[0].value[5] = static_cast<float>(M_PI / 2);  // root turned a quarter about z
  add(d, "bear.mdl");
  SkinnedModel m("bear.mdl", {});
  m.computePose();
  const BoneMatrix& child = SkinnedModel::boneMatrix(1);
  EXPECT_NEAR(child.m[0][3], 0, 1e-5);  // the child's 10 along x now points along y
  EXPECT_NEAR(child.m[1][3], 10, 1e-5);
}

// Bone 1 has a default x of 10, which the flags bring to 0. Its y is not covered by them and keeps
// the animated 7.
TEST_F(AnimationTest, MotionFlagsRemoveTheMotionBonesTravel) {
  ModelDesc d = testing::basicModel();
  d.sequences[0].motionFlags = 1 | 4;
  d.sequences[0].motionBone = 1;
  d.sequences[0].channel(0, 1, 1, 2).frames = {7};
  add(d, "bear.mdl");
  SkinnedModel m("bear.mdl", {});
  m.computePose();
  EXPECT_EQ(SkinnedModel::boneMatrix(1).m[0][3], 0);
  EXPECT_EQ(SkinnedModel::boneMatrix(1).m[1][3], 7);
}

// The body number packs one choice per part: a part shows body / base % count. With bases 1, 2 and
// 4, submodel 3 of the last part gives 3 x 4 = 12, and submodel 1 of the middle part adds 2 to
// make 14; 14 / 4 % 5 is still 3. A submodel out of range returns the one already shown, a part
// out of range returns -1.
TEST_F(AnimationTest, SelectSubmodelWorksInTheBodyNumber) {
  ModelDesc d = testing::basicModel();
  ModelDesc::Submodel s = d.bodyParts[0].submodels[0];
  d.bodyParts = {{"a", 1, {s, s}}, {"b", 2, {s, s}}, {"c", 4, {s, s, s, s, s}}};
  add(d, "bear.mdl");
  SkinnedModel m("bear.mdl", {});
  EXPECT_EQ(m.selectSubmodel(2, 3), 3);
  EXPECT_EQ(m.bodyNumber(), 12);
  EXPECT_EQ(m.shownSubmodel(2), 3);
  EXPECT_EQ(m.selectSubmodel(2, 5), 3);
  EXPECT_EQ(m.bodyNumber(), 12);
  EXPECT_EQ(m.selectSubmodel(3, 0), -1);
  EXPECT_EQ(m.selectSubmodel(-1, 0), -1);
  EXPECT_EQ(m.selectSubmodel(1, 1), 1);
  EXPECT_EQ(m.bodyNumber(), 14);
  EXPECT_EQ(m.shownSubmodel(2), 3);
  EXPECT_EQ(m.selectSubmodel(2, 0), 0);
  EXPECT_EQ(m.bodyNumber(), 2);
}

TEST_F(AnimationTest, ABodyNumberThatWouldOverflowIsNotChanged) {
  ModelDesc d = testing::basicModel();
  ModelDesc::Submodel s = d.bodyParts[0].submodels[0];
  d.bodyParts = {{"huge", 1 << 30, {s, s, s}}};
  add(d, "huge.mdl");
  SkinnedModel m("huge.mdl", {});
  EXPECT_EQ(m.selectSubmodel(0, 1), 1);
  EXPECT_EQ(m.bodyNumber(), 1 << 30);
  EXPECT_EQ(m.selectSubmodel(0, 2), 1);  // 2 x 2^30 does not fit
  EXPECT_EQ(m.bodyNumber(), 1 << 30);
}

TEST_F(AnimationTest, SelectSkinFamilyAcceptsUpToTheFamilyCount) {
  ModelDesc d = testing::basicModel();
  d.skinFamilies = {{0}, {0}};
  add(d, "bear.mdl");
  SkinnedModel m("bear.mdl", {});
  EXPECT_EQ(m.selectSkinFamily(1), 1);
  EXPECT_EQ(m.selectSkinFamily(3), 1);
  EXPECT_EQ(m.skin(), 1);
  EXPECT_EQ(m.selectSkinFamily(2), 2);  // equal to the count is taken; drawing then uses family 0
}

// The range 0..255 makes the setting equal the value, 64. A wrapping controller then ignores its
// range and reads the setting as a share of a full turn: 64 x 360 / 256 = 90 degrees.
TEST_F(AnimationTest, AWrappingControllerTurnsByItsSettingTimesOnePointFourDegrees) {
  ModelDesc d = testing::basicModel();
  d.controllers = {{0, 0x8000 | 16, 0, 255, 0}};
  d.bones[0].controller[4] = 0;
  add(d, "bear.mdl");
  SkinnedModel m("bear.mdl", {});
  m.setBoneControl(0, 64);
  EXPECT_EQ(m.controllerSetting(0), 64);
  m.computePose();
  EXPECT_NEAR(m.adjustment(0), 90 * 0.017453292519943295, 1e-6);
  const BoneMatrix& b = SkinnedModel::boneMatrix(0);
  EXPECT_NEAR(b.m[0][2], 1, 1e-5);  // a quarter turn about y carries z onto x
  EXPECT_NEAR(b.m[2][0], -1, 1e-5);
}

// A setting is 255 x (value - start) / (end - start), cut to a whole number and held to 0..255;
// for input 0, 45 gives 255 x 135 / 180 = 191. Angles are first brought near the range: 200
// becomes -160, below -90, hence 0 and not 255. For the range 0..720 whole turns are removed: 1080
// becomes 0, and -90 becomes 270, giving 95.
TEST_F(AnimationTest, ControllerSettingsFollowTheirRanges) {
  ModelDesc d = testing::basicModel();
  d.controllers = {{0, 8, -90, 90, 0}, {0, 2, 0, 10, 4}, {0, 32, 0, 720, 1}};
  d.bones[0].controller[1] = 1;
  add(d, "bear.mdl");
  SkinnedModel m("bear.mdl", {});
  EXPECT_EQ(m.controllerSetting(0), 127);  // value 0 in the middle of -90..90
  struct Case {
    int input;
    float value;
    int setting;
  };
  const Case cases[] = {{0, 90, 255}, {0, 200, 0},   {0, 270, 0},  {0, -100, 0},
                        {0, 45, 191}, {1, 360, 127}, {1, 1080, 0}, {1, -90, 95}};
  for (const Case& c : cases) {
    m.setBoneControl(c.input, c.value);
    EXPECT_EQ(m.controllerSetting(c.input), c.setting) << c.input << " " << c.value;
  }
  // The mouth has its own scale of 0..64: 5 of 10 gives 32, and 50 is held at 64. Its adjustment
  // is read by place in the controller list, 1, not by its input number, 4.
  m.setMouthControl(5);
  EXPECT_EQ(m.mouthSetting(), 32);
  m.setMouthControl(50);
  EXPECT_EQ(m.mouthSetting(), 64);
  m.setMouthControl(5);
  m.computePose();
  EXPECT_NEAR(m.adjustment(1), 5, 1e-6);
  EXPECT_NEAR(SkinnedModel::boneMatrix(0).m[1][3], 5, 1e-6);
}

// 60 in 0..100 is stored as 255 x 0.6 = 153, which weights the blends at x 0 and x 100 to give 60.
// As update clears the setting, a caller must set it again after each update to keep the mix.
TEST_F(AnimationTest, BlendSettingsMixTheBlendsAndUpdateResetsThem) {
  ModelDesc d = testing::basicModel();
  ModelDesc::Sequence& s = d.sequences[0];
  s.blendCount = 2;
  s.blendKind[0] = 1;  // not rotational
  s.blendStart[0] = 0;
  s.blendEnd[0] = 100;
  s.channel(0, 0, 0, 2).frames = {0};
  s.channel(1, 0, 0, 2).frames = {100};
  add(d, "bear.mdl");
  SkinnedModel m("bear.mdl", {});
  m.setBlendControl(0, 60);
  EXPECT_EQ(m.blendSetting(0), 153);
  m.computePose();
  EXPECT_NEAR(SkinnedModel::boneMatrix(0).m[0][3], 60, 1e-3);
  m.setBlendControl(1, 60);  // input 1 is not used by this sequence
  EXPECT_EQ(m.blendSetting(1), 0);
  m.update(0.02f);
  EXPECT_EQ(m.blendSetting(0), 0);
}

// The result is compared component by component, so slerp must flip the sign of the second
// quaternion, not the first, when the two point apart. Two equal inputs have no angle between
// them, and dividing by its sine would give no usable number.
TEST(ModelMath, QuaternionsAndTheirMatrices) {
  Quaternion q = eulerToQuaternion(0, 0, static_cast<float>(M_PI / 2));
  BoneMatrix b = quaternionToMatrix(q);
  EXPECT_NEAR(b.m[1][0], 1, 1e-6);  // x goes to y
  EXPECT_NEAR(b.m[0][1], -1, 1e-6);
  Quaternion id = eulerToQuaternion(0, 0, 0);
  Quaternion half = slerp(id, q, 0.5f);
  Quaternion expect = eulerToQuaternion(0, 0, static_cast<float>(M_PI / 4));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(half[i], expect[i], 1e-6);
  // q and -q are the same rotation: slerp takes the shorter way.
  Quaternion neg{-q.x, -q.y, -q.z, -q.w};
  Quaternion viaNeg = slerp(id, neg, 0.5f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(viaNeg[i], expect[i], 1e-6);
  // Nearly equal rotations fall back to the straight line.
  Quaternion same = slerp(q, q, 0.3f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(same[i], q[i], 1e-6);
}

TEST(ModelMath, BlendPosesLimitsItsFactor) {
  // From a pose at 0 toward one at 10 turned a quarter about z: factors beyond 0..1 stop at the two poses.
  struct Case {
    float t;
    float position;  // where bone 0's x lands
    float turn;      // its turn about z, radians
  };
  const float quarter = static_cast<float>(M_PI / 2);
  const Case cases[] = {{2.0f, 10, quarter}, {1.0f, 10, quarter}, {0.5f, 5, quarter / 2}, {0.0f, 0, 0}, {-1.0f, 0, 0}};
  static BonePose p, q;
  // blendPoses writes its result into p, so both poses are filled again for each case. The last
  // argument limits the blend to one bone.
  for (const Case& c : cases) {
    p.position[0][0] = 0;
    q.position[0][0] = 10;
    p.rotation[0] = eulerToQuaternion(0, 0, 0);
    q.rotation[0] = eulerToQuaternion(0, 0, quarter);
    blendPoses(p, q, c.t, 1);
    EXPECT_FLOAT_EQ(p.position[0][0], c.position) << c.t;
    const Quaternion want = eulerToQuaternion(0, 0, c.turn);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(p.rotation[0][i], want[i], 1e-6) << c.t;
  }
}

}  // namespace
}  // namespace floeplay
