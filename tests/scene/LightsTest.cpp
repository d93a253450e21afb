/*
 * Turns lighting text into lights and checks the result both in the SceneLights and on a recording
 * device. parseLights takes an ambient colour and then a series of light records, and given a
 * device it also sets the ambient state and switches the lights on. With a null device it fills
 * the lights alone. loadLightsFile ends the process when there is no usable file, so those tests
 * run it as death tests.
 */
#include "scene/SceneLights.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/gfx/RecordingDevice.h"
#include "render/MediaFixture.h"

namespace floeplay {
namespace {

// One complete record. Most of its numbers differ from one another, so a value read into the wrong
// field shows up in the comparison.
constexpr const char* kRecord =
    "type 1 diffuse 0.5 0.6 0.7 0.2 specular 0.1 0.2 0.3 1 ambient 0.05 0.06 0.07 1 position 100 200 -300 "
    "direction 0 -1 0 range 5000 falloff 1 att0 1 att1 0.01 att2 0.0001 theta 0.3 phi 0.6 ";

TEST(LightsTest, ReadsEveryFieldOfARecord) {
  gfx::RecordingDevice device;
  SceneLights lights;
  parseLights(std::string("ambient 0xFF203040 ") + kRecord, lights, &device);
  ASSERT_EQ(lights.lights().size(), 1u);
  const gfx::Light& l = lights.lights()[0];
  EXPECT_EQ(l.type, 1u);
  EXPECT_EQ(l.diffuse, (gfx::ColorValue{0.5f, 0.6f, 0.7f, 0}));  // alpha is read, not used
  EXPECT_EQ(l.specular, (gfx::ColorValue{0.1f, 0.2f, 0.3f, 0}));
  EXPECT_EQ(l.position, (gfx::Float3{100, 200, -300}));
  EXPECT_EQ(l.direction, (gfx::Float3{0, -1, 0}));
  EXPECT_FLOAT_EQ(l.range, 5000);
  EXPECT_FLOAT_EQ(l.falloff, 0);  // read, not used
  EXPECT_FLOAT_EQ(l.attenuation2, 0.0001f);
  EXPECT_FLOAT_EQ(l.phi, 0.6f);
  EXPECT_EQ(lights.ambient, 0xFF203040u);
  EXPECT_EQ(device.renderState(gfx::RenderState::Ambient), 0xFF203040u);
  EXPECT_TRUE(device.state().lightEnabled[0]);
  EXPECT_EQ(device.state().lights[0], l);
}

// The ambient number follows the C prefixes, so 0x10 is 16 and 010 is 8. Reading stops at the
// first token that does not fit, and an unfinished record is dropped whole while those before it
// stay.
TEST(LightsTest, KeepDefaultsAndStops) {
  struct Case {
    const char* text;
    size_t lights;
    uint32_t ambient;
  } cases[] = {
      {"ambient 0x10", 0, 0x10},               // header only: no lights, ambient still set
      {"ambient 010", 0, 8},                   // octal
      {"ambient 16", 0, 16},                   // decimal
      {"ambient 1 type 1 diffuse 1 1", 0, 1},  // cut short: no light
      {"ambient 1 type x", 0, 1},              // bad token stops reading
  };
  for (const Case& c : cases) {
    SceneLights lights;
    gfx::RecordingDevice device;
    parseLights(c.text, lights, &device);
    EXPECT_EQ(lights.lights().size(), c.lights) << c.text;
    EXPECT_EQ(lights.ambient, c.ambient) << c.text;
  }
  // Two records, then garbage: the two stay.
  SceneLights lights;
  parseLights(std::string("a 0 ") + kRecord + kRecord + "type oops", lights, nullptr);
  EXPECT_EQ(lights.lights().size(), 2u);
}

// 9999 asks for the default of that one field. The labels are shortened here and still accepted,
// so the fields are told apart by their order.
TEST(LightsTest, NineNineNineNineKeepsTheDefault) {
  SceneLights lights;
  parseLights(
      "ambient 0 type 3 d 9999 9999 9999 9999 s 9999 9999 9999 9999 a 9999 9999 9999 9999 p 0 30 40 "
      "dir 9999 0 0 r 9999 f 9999 a0 9999 a1 9999 a2 9999 t 9999 p 9999",
      lights, nullptr);
  ASSERT_EQ(lights.lights().size(), 1u);
  const gfx::Light& l = lights.lights()[0];
  EXPECT_EQ(l.diffuse, (gfx::ColorValue{1, 1, 1, 0}));  // white, no specular or ambient part
  EXPECT_EQ(l.specular, (gfx::ColorValue{}));
  EXPECT_EQ(l.ambient, (gfx::ColorValue{}));
  // With 9999 as its first number the direction comes from the position: (0, 30, 40) has length
  // 50, which gives (0, 0.6, 0.8).
  EXPECT_NEAR(l.direction.y, 0.6f, 1e-6);  // the normalised position
  EXPECT_NEAR(l.direction.z, 0.8f, 1e-6);
  EXPECT_FLOAT_EQ(l.range, 1000);
  EXPECT_EQ(l.theta, 0);
}

TEST(LightsTest, ReloadClearsTheOldLights) {
  gfx::RecordingDevice device;
  SceneLights lights;
  parseLights(std::string("a 0 ") + kRecord + kRecord, lights, &device);
  parseLights(std::string("a 0 ") + kRecord, lights, &device);
  EXPECT_EQ(lights.lights().size(), 1u);
  // The first load switched on two lights. The second has one, so the light at index 1 must be
  // switched off on the device as well as dropped from the list.
  EXPECT_FALSE(device.state().lightEnabled[1]);
}

TEST(LightsTest, MissingFileEndsTheProgram) {
  testing::MediaFixture media;
  // The exit happens in a child process, so the test program itself goes on.
  EXPECT_EXIT(loadLightsFile("lights1.txt", nullptr), ::testing::ExitedWithCode(1), "lights file not found");
}

// A folder or a named pipe of that name is no lighting file either (and a pipe is never waited on).
TEST(LightsTest, AFolderOrAPipeInPlaceOfTheFileEndsTheProgramLikeAMissingOne) {
  testing::MediaFixture media;
  std::filesystem::create_directory("folder.txt");
  // Opening a pipe for reading normally blocks until something opens it for writing. Nothing does
  // here, so a plain open would hang instead of ending with the message.
  ASSERT_EQ(::mkfifo("pipe.txt", 0600), 0);
  EXPECT_EXIT(loadLightsFile("folder.txt", nullptr), ::testing::ExitedWithCode(1), "lights file not found");
  EXPECT_EXIT(loadLightsFile("pipe.txt", nullptr), ::testing::ExitedWithCode(1), "lights file not found");
}

}  // namespace
}  // namespace floeplay
