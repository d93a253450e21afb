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

float peak(const SoundData& d) {
  float p = 0;
  for (size_t f = 0; f < d.frames(); ++f)
    for (int c = 0; c < d.channels; ++c) p = std::max(p, std::abs(d.at(f, c)));
  return p;
}

// Effect data of `frames` frames, every sample at `level` (-1..1).
std::shared_ptr<SoundData> constantData(size_t frames, float level, int channels = 2) {
  auto data = std::make_shared<SoundData>();
  data->channels = channels;
  data->samples.assign(frames * static_cast<size_t>(channels), static_cast<int16_t>(std::lround(level * 32768.0f)));
  return data;
}

TEST(AttenuationGain, FollowsHundredthsOfADecibel) {
  EXPECT_EQ(attenuationGain(0), 1.0f);
  EXPECT_NEAR(attenuationGain(-2000), 0.1f, 1e-6f);
  EXPECT_NEAR(attenuationGain(-600), 0.501187f, 1e-5f);
  EXPECT_EQ(attenuationGain(-10000), 0.0f);
  EXPECT_EQ(attenuationGain(-20000), 0.0f);
}

TEST(AudioDevice, ConvertsCommonLayoutsToTheDeviceRateInTheirOwnChannels) {
  AudioDevice device;
  ASSERT_TRUE(device.openOffline(48000));
  const Bytes mono16 = sine16(2400, 1, 24000, 300, 0.5);  // 0.1 s
  auto a = device.convert({1, 24000, 16}, mono16.data(), mono16.size());
  ASSERT_TRUE(a);
  EXPECT_NEAR(double(a->frames()), 4800.0, 64.0);
  EXPECT_EQ(a->channels, 1);
  EXPECT_NEAR(peak(*a), 0.5f, 0.02f);
  const Bytes stereo8(2 * 4410, 255);  // 0.1 s at 44.1 kHz, loudest unsigned value
  auto b = device.convert({2, 44100, 8}, stereo8.data(), stereo8.size());
  ASSERT_TRUE(b);
  EXPECT_NEAR(double(b->frames()), 4800.0, 64.0);
  EXPECT_EQ(b->channels, 2);
  EXPECT_GT(b->at(1000, 0), 0.95f);
  EXPECT_GT(b->at(1000, 1), 0.95f);
  EXPECT_FALSE(device.convert({3, 44100, 16}, stereo8.data(), stereo8.size()));
  EXPECT_FALSE(device.convert({1, 44100, 24}, stereo8.data(), stereo8.size()));
  EXPECT_FALSE(device.convert({1, 44100, 16}, stereo8.data(), 1));  // not one whole frame
}

TEST(AudioDevice, MixesBuffersAtTheirVolumesAndPlaysEachOnce) {
  AudioDevice device;
  ASSERT_TRUE(device.openOffline(48000));
  auto data = constantData(100, 0.25f);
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

TEST(AudioDevice, MonoEffectsSoundInBothChannels) {
  AudioDevice device;
  ASSERT_TRUE(device.openOffline(48000));
  EffectBuffer a = device.createBuffer(constantData(10, 0.25f, 1));
  ASSERT_TRUE(a.valid());
  a.play();
  std::vector<float> out(2 * 20);
  device.render(out.data(), 20);
  EXPECT_NEAR(out[0], 0.25f, 1e-6f);
  EXPECT_NEAR(out[1], 0.25f, 1e-6f);
  EXPECT_NEAR(out[2 * 9 + 1], 0.25f, 1e-6f);
  EXPECT_EQ(out[2 * 10], 0.0f);
}

// Loud effects over each other: the sum never passes the ceiling, and what stays under it is left alone.
TEST(AudioDevice, TheMixNeverClipsAndLeavesOrdinaryLevelsAlone) {
  AudioDevice device;
  ASSERT_TRUE(device.openOffline(48000));
  auto loud = constantData(4800, 0.8f);
  EffectBuffer a = device.createBuffer(loud);
  EffectBuffer b = a.duplicate();
  EffectBuffer c = a.duplicate();
  a.play();
  b.play();
  c.play();  // 2.4 in all
  std::vector<float> out(2 * 4800);
  device.render(out.data(), 4800);
  EXPECT_LE(peak(out), PeakLimiter::kCeiling);
  EXPECT_GT(peak(out), PeakLimiter::kCeiling * 0.99f);  // turned down to the ceiling, not far below it
  EXPECT_GT(device.limitedFrames(), 0u);

  // Two seconds later the gain is back at 1: a quiet effect plays at its own level.
  std::vector<float> rest(2 * 96000);
  device.render(rest.data(), 96000);
  EffectBuffer quiet = device.createBuffer(constantData(100, 0.3f));
  quiet.play();
  device.render(out.data(), 100);
  EXPECT_NEAR(out[0], 0.3f, 1e-4f);
  EXPECT_NEAR(out[2 * 99], 0.3f, 1e-4f);
}

TEST(PeakLimiter, HoldsThenReleasesWithoutPassingTheCeiling) {
  PeakLimiter limiter;
  limiter.reset(1000);  // 20 frames of hold, a release of 150 frames
  std::vector<float> block(2 * 400, 0.5f);
  block[0] = block[1] = 2.0f;  // one spike: the gain falls to ceiling / 2
  limiter.process(block.data(), 400);
  EXPECT_NEAR(block[0], PeakLimiter::kCeiling, 1e-6f);
  // Held: the frames after the spike keep its gain, so the music under it does not wobble.
  EXPECT_NEAR(block[2 * 10], 0.5f * PeakLimiter::kCeiling / 2.0f, 1e-6f);
  EXPECT_NEAR(block[2 * 19], 0.5f * PeakLimiter::kCeiling / 2.0f, 1e-6f);
  // Then rising steadily, never in a jump.
  for (int i = 22; i < 400; ++i) EXPECT_GE(block[2 * i] + 1e-7f, block[2 * (i - 1)]) << i;
  for (int i = 22; i < 400; ++i) EXPECT_LT(block[2 * i] - block[2 * (i - 1)], 0.01f) << i;
  EXPECT_GT(block[2 * 399], 0.45f);
  EXPECT_LT(limiter.gain(), 1.0f);

  // Far under the ceiling and long after, the gain is exactly 1 again.
  std::vector<float> later(2 * 3000, 0.25f);
  limiter.process(later.data(), 3000);
  EXPECT_EQ(limiter.gain(), 1.0f);
  EXPECT_EQ(later[2 * 2999], 0.25f);
}

TEST(AudioDevice, RefusesBuffersBeyondItsCapacity) {
  AudioDevice device;
  ASSERT_TRUE(device.openOffline(48000));
  auto data = constantData(1, 0.5f);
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
  auto data = constantData(10, 0.5f);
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
