#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/AudioFixtures.h"
#include "platform/audio/AudioDevice.h"

namespace floeplay::audio {
namespace {

using namespace floeplay::testing;

float peak(const std::vector<float>& v) {
  float p = 0;
  for (float s : v) p = std::max(p, std::abs(s));
  return p;
}

TEST(AttenuationGain, FollowsHundredthsOfADecibel) {
  EXPECT_EQ(attenuationGain(0), 1.0f);
  EXPECT_NEAR(attenuationGain(-2000), 0.1f, 1e-6f);
  EXPECT_NEAR(attenuationGain(-600), 0.501187f, 1e-5f);
  EXPECT_EQ(attenuationGain(-10000), 0.0f);
  EXPECT_EQ(attenuationGain(-20000), 0.0f);
}

TEST(AudioDevice, ConvertsCommonLayoutsToStereoFloatAtTheDeviceRate) {
  AudioDevice device;
  ASSERT_TRUE(device.openOffline(48000));
  const Bytes mono16 = sine16(2400, 1, 24000, 300, 0.5);  // 0.1 s
  auto a = device.convert({1, 24000, 16}, mono16.data(), mono16.size());
  ASSERT_TRUE(a);
  EXPECT_NEAR(double(a->frames()), 4800.0, 64.0);
  EXPECT_NEAR(peak(a->samples), 0.5f, 0.02f);
  const Bytes stereo8(2 * 4410, 255);  // 0.1 s at 44.1 kHz, loudest unsigned value
  auto b = device.convert({2, 44100, 8}, stereo8.data(), stereo8.size());
  ASSERT_TRUE(b);
  EXPECT_NEAR(double(b->frames()), 4800.0, 64.0);
  EXPECT_GT(b->samples[2000], 0.95f);
  EXPECT_FALSE(device.convert({3, 44100, 16}, stereo8.data(), stereo8.size()));
  EXPECT_FALSE(device.convert({1, 44100, 24}, stereo8.data(), stereo8.size()));
  EXPECT_FALSE(device.convert({1, 44100, 16}, stereo8.data(), 1));  // not one whole frame
}

TEST(AudioDevice, MixesBuffersAtTheirVolumesAndPlaysEachOnce) {
  AudioDevice device;
  ASSERT_TRUE(device.openOffline(48000));
  auto data = std::make_shared<SoundData>();
  data->samples.assign(2 * 100, 0.25f);
  EffectBuffer a = device.createBuffer(data);
  EffectBuffer b = a.duplicate();
  ASSERT_TRUE(a.valid() && b.valid());
  a.play();
  b.setVolume(-2000);
  b.play();
  std::vector<float> out(2 * 60);
  device.render(out.data(), 60);
  EXPECT_NEAR(out[0], 0.25f + 0.025f, 1e-6f);
  EXPECT_TRUE(a.isPlaying());
  device.render(out.data(), 60);  // 40 frames left, then silence
  EXPECT_NEAR(out[2 * 39], 0.275f, 1e-6f);
  EXPECT_EQ(out[2 * 40], 0.0f);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FALSE(b.isPlaying());
  a.play();  // again from the start
  a.stop();
  device.render(out.data(), 60);
  EXPECT_EQ(peak(out), 0.0f);
}

TEST(AudioDevice, RefusesBuffersBeyondItsCapacity) {
  AudioDevice device;
  ASSERT_TRUE(device.openOffline(48000));
  auto data = std::make_shared<SoundData>();
  data->samples.assign(2, 1.0f);
  std::vector<EffectBuffer> buffers;
  for (int i = 0; i < AudioDevice::kMaxBuffers; ++i) buffers.push_back(device.createBuffer(data));
  EXPECT_FALSE(device.createBuffer(data).valid());
  buffers.pop_back();
  EXPECT_TRUE(device.createBuffer(data).valid());
  EXPECT_EQ(device.buffersInUse(), AudioDevice::kMaxBuffers - 1);
}

TEST(AudioDevice, PullModeWorksOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioDevice device;
  ASSERT_TRUE(device.open());
  EXPECT_TRUE(device.hasDevice());
  EXPECT_GT(device.sampleRate(), 0);
  device.setPullMode(true);
  auto data = std::make_shared<SoundData>();
  data->samples.assign(2 * 10, 0.5f);
  EffectBuffer a = device.createBuffer(data);
  a.play();
  std::vector<float> out(2 * 20);
  device.render(out.data(), 20);
  EXPECT_EQ(out[0], 0.5f);
  EXPECT_EQ(out[2 * 10], 0.0f);
  EXPECT_FALSE(a.isPlaying());
  a.release();
  device.close();
  EXPECT_FALSE(device.isOpen());
}

}  // namespace
}  // namespace floeplay::audio
