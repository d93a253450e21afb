/*
 * Plays WAV files written to a temporary folder through a SoundBank on an offline audio device,
 * and checks which buffers and instances come into use. The fixture opens the device, then the
 * bank, and loads four names whose order fixes the effect indices used by the tests: 0 and 1 load,
 * 2 and 3 do not. Sound time moves on only when a test renders samples, so what has ended and what
 * still plays does not depend on the machine's speed. The sound availability flag and the random
 * source are shared beyond one fixture, so teardown sets them again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "audio/AudioFixtures.h"
#include "audio/AudioRandom.h"
#include "audio/SoundBank.h"

namespace floeplay {
namespace {

using namespace floeplay::testing;
namespace fs = std::filesystem;

int gLastRandomSpan = 0;
// Stands in for the random source with a predictable pick: a range of 0 to 10 gives 0 + 7 % 10 =
// 7. The range must not be empty, because the remainder would then divide by zero.
int fixedRandom(int lo, int hi) {
  gLastRandomSpan = hi - lo;
  return lo + 7 % (hi - lo);
}

class SoundBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setAudioAvailable(true);
    folder_ = fs::temp_directory_path() / ("floeplay_sound_" + std::to_string(::getpid()));
    writeFile(folder_ / "click.wav", toneWav(2205));      // 0.1 s
    writeFile(folder_ / "long.wav", toneWav(22050 * 5));  // 5 s: still plays while the test runs
    // Four bytes only: the file exists and opens, but has no form, format or data to read.
    writeFile(folder_ / "broken.wav", Bytes{'R', 'I', 'F', 'F'});
    ASSERT_TRUE(device_.openOffline(48000));
    bank_.setFolder(folder_.string());
    bank_.open();
    for (const char* name : {"click.wav", "long.wav", "broken.wav", "missing.wav"}) bank_.load(name);
  }
  // The order matters: playing instances stop first, then the bank gives its buffers back while
  // the device is still open, and the device closes last.
  void TearDown() override {
    setAudioRandom(nullptr);
    bank_.stopAllInstances();
    bank_.releaseAll();
    device_.close();
    fs::remove_all(folder_);
    // One test switches audio off, and the setting would otherwise carry over into whatever runs
    // next.
    setAudioAvailable(true);
  }
  // Renders in blocks of 4800 frames, a tenth of a second at 48000 Hz. The block count is
  // truncated, so 0.5 gives five blocks but 0.25 gives only two.
  void renderSeconds(double seconds) {
    std::vector<float> out(4800 * 2);
    for (int i = 0; i < int(seconds * 10); ++i) device_.render(out.data(), 4800);
  }

  fs::path folder_;
  audio::AudioDevice device_;
  SoundBank bank_{&device_};
};

// A failed load still takes its place in the list, so later indices do not shift: broken.wav stays
// at 2 and missing.wav at 3. Only the two good effects hold device buffers.
TEST_F(SoundBankTest, LoadsEffectsInOrderAndLeavesBadOnesEmpty) {
  ASSERT_EQ(bank_.effectCount(), 4u);
  EXPECT_TRUE(bank_.isLoaded(0));
  EXPECT_TRUE(bank_.isLoaded(1));
  EXPECT_FALSE(bank_.isLoaded(2));
  EXPECT_FALSE(bank_.isLoaded(3));
  EXPECT_EQ(bank_.names()[3], "missing.wav");
  EXPECT_EQ(device_.buffersInUse(), 2 * SoundBank::kBuffersPerEffect);
}

TEST_F(SoundBankTest, FindFallsBackToTheFirstEffect) {
  EXPECT_EQ(bank_.find("long.wav"), 1);
  EXPECT_EQ(bank_.find("LONG.WAV"), 0);  // case matters
  EXPECT_EQ(bank_.find("never.wav"), 0);
  // The unknown name resolves to index 0, so it is click.wav that starts, in its first buffer.
  bank_.play("never.wav", 0, 0.0f);
  ASSERT_EQ(bank_.instanceCount(), 1u);
  EXPECT_TRUE(bank_.isBufferPlaying(0, 0));
  // An effect whose file did not load plays nothing and is not remembered.
  bank_.play("broken.wav", 0, 0.0f);
  EXPECT_EQ(bank_.instanceCount(), 1u);
}

// The first ten plays take buffers 0 to 9 in turn. The eleventh finds them all busy and asks for a
// random number over a span of 10, which the fixed source answers with 7. Buffer 7 is then listed
// twice, as instances 7 and 10, which is why eleven instances share ten buffers.
TEST_F(SoundBankTest, ElevenOverlappingPlaysUseTenBuffersThenRestartARandomOne) {
  setAudioRandom(&fixedRandom);
  for (int i = 0; i < 11; ++i) bank_.play("long.wav", 0, 0.0f);
  ASSERT_EQ(bank_.instanceCount(), 11u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(bank_.instanceBuffer(size_t(i)), i);
  EXPECT_EQ(gLastRandomSpan, 10);
  EXPECT_EQ(bank_.instanceBuffer(10), 7);
  for (int b = 0; b < 10; ++b) EXPECT_TRUE(bank_.isBufferPlaying(1, b));
}

TEST_F(SoundBankTest, PruningForgetsFinishedInstancesAndAllWhileSoundIsOff) {
  bank_.play("click.wav", 0, 0.0f);
  bank_.play("long.wav", 0, 0.0f);
  // Half a second lies between the two lengths, 0.1 s and 5 s, so exactly one of the instances has
  // finished.
  renderSeconds(0.5);  // the click has ended, the long effect plays on
  bank_.pruneInstances(true);
  ASSERT_EQ(bank_.instanceCount(), 1u);
  bank_.pruneInstances(false);
  EXPECT_EQ(bank_.instanceCount(), 0u);
  EXPECT_TRUE(bank_.isBufferPlaying(1, 0));  // forgotten, not stopped
}

TEST_F(SoundBankTest, StopAllInstancesStopsWhatWasPlayed) {
  bank_.play("long.wav", 0, 0.0f);
  bank_.play("long.wav", 0, 0.0f);
  bank_.stopAllInstances();
  EXPECT_EQ(bank_.instanceCount(), 0u);
  EXPECT_FALSE(bank_.isBufferPlaying(1, 0));
  EXPECT_FALSE(bank_.isBufferPlaying(1, 1));
}

// Releasing empties the effects but not the names, so the two counts differ (0 and 4) until open()
// clears the names too. Code that restores the bank can read the old names in between, but must
// copy them before it calls open().
TEST_F(SoundBankTest, ReleaseAllKeepsTheNamesListUntilTheNextOpen) {
  bank_.releaseAll();
  EXPECT_EQ(device_.buffersInUse(), 0);
  EXPECT_EQ(bank_.effectCount(), 0u);
  EXPECT_EQ(bank_.names().size(), 4u);
  bank_.play("long.wav", 0, 0.0f);  // nothing left to play
  EXPECT_EQ(bank_.instanceCount(), 0u);
  bank_.open();
  EXPECT_TRUE(bank_.names().empty());
  // After a restore every effect plays again by name.
  bank_.load("click.wav");
  // Loaded second again, so long.wav gets index 1 as before and the check below can use it.
  bank_.load("long.wav");
  bank_.play("long.wav", 0, 0.0f);
  EXPECT_TRUE(bank_.isBufferPlaying(1, 0));
}

TEST_F(SoundBankTest, NothingHappensWhileAudioIsUnavailable) {
  setAudioAvailable(false);
  // long.wav is at index 1, so a 0 here shows that no lookup takes place. In the same way the
  // count stays at 4 because the load adds no fifth entry.
  EXPECT_EQ(bank_.find("long.wav"), 0);
  bank_.play("long.wav", 0, 0.0f);
  bank_.load("click.wav");
  EXPECT_EQ(bank_.instanceCount(), 0u);
  EXPECT_EQ(bank_.effectCount(), 4u);
}

TEST_F(SoundBankTest, ANameTooLongForItsBufferIsRefused) {
  const std::string longName = std::string(50, 'a') + ".wav";
  // The file is really there and well formed, so only the length of its name, 54 characters, can
  // make the load fail. The refused entry still goes into the list at index 4, after the fixture's
  // four, with its name cut to leave one byte of the name buffer free.
  writeFile(folder_ / longName, toneWav(100));
  bank_.load(longName);
  EXPECT_FALSE(bank_.isLoaded(4));
  EXPECT_EQ(bank_.names()[4].size(), SoundBank::kNameBytes - 1);
}

// The effects read and converted beside start-up are what the loads take, once: the files may be gone by then.
TEST_F(SoundBankTest, PrefetchedEffectsLoadFromMemoryOnce) {
  // A bank of its own, because the fixture's bank has already loaded its effects from the files.
  SoundBank bank{&device_};
  bank.setFolder(folder_.string());  // absolute: the base is not used
  bank.prefetch("/nonexistent", {"click.wav", "broken.wav"});
  bank.open();  // the prefetch is done by now
  // Removed after the prefetch and before the load, so a successful load can only come from
  // memory.
  fs::remove(folder_ / "click.wav");
  for (const char* name : {"click.wav", "broken.wav", "long.wav"}) bank.load(name);
  EXPECT_TRUE(bank.isLoaded(0));   // from memory, though its file is gone
  EXPECT_FALSE(bank.isLoaded(1));  // broken either way
  EXPECT_TRUE(bank.isLoaded(2));   // never prefetched: from its file
  bank.play("click.wav", 0, 0);
  EXPECT_TRUE(bank.isBufferPlaying(0, 0));
  // A later restore reads the files again.
  bank.stopAllInstances();
  bank.releaseAll();
  bank.open();
  bank.load("click.wav");
  // The prefetched copy was used up by the first load, and the file is gone, so this second load
  // has nothing to read.
  EXPECT_FALSE(bank.isLoaded(0));
}

// Each step of the sound volume is worth 100 hundredths of a decibel below full: 99 gives (99 -
// 100) * 100 = -100, which is -1 dB, and 0 gives -10000.
TEST(EffectVolume, FollowsTheSoundVolume) {
  struct {
    int soundVolume;
    float expected;
  } cases[] = {{100, 0.0f}, {50, -5000.0f}, {0, -10000.0f}, {99, -100.0f}};
  for (const auto& c : cases) EXPECT_EQ(effectVolume(c.soundVolume), c.expected) << c.soundVolume;
}

TEST_F(SoundBankTest, PlayEffectAppliesSoundOnAndTheVolume) {
  playEffect(bank_, "long.wav", SoundSettings{false, 100});
  EXPECT_EQ(bank_.instanceCount(), 0u);
  // Half volume is -50 dB: the mixed level drops by a factor of 10^(-5000/2000).
  std::vector<float> out(960 * 2);
  playEffect(bank_, "long.wav", SoundSettings{true, 100});
  // 960 stereo frames are 20 ms at 48000 Hz, a small part of the 5 s effect, so the peak is taken
  // from a tone that is still sounding.
  device_.render(out.data(), 960);
  float full = 0;
  for (float s : out) full = std::max(full, std::abs(s));
  // Without this stop the full-volume instance would go on sounding and be mixed into the quieter
  // measurement.
  bank_.stopAllInstances();
  playEffect(bank_, "long.wav", SoundSettings{true, 50});
  device_.render(out.data(), 960);
  float half = 0;
  for (float s : out) half = std::max(half, std::abs(s));
  EXPECT_GT(full, 0.4f);
  EXPECT_NEAR(half / full, std::pow(10.0f, -2.5f), 1e-4f);
  bank_.stopAllInstances();
  playEffect(bank_, "long.wav", SoundSettings{true, 0});
  device_.render(out.data(), 960);
  // The lowest volume must give exact zeros, not merely a very faint tone.
  for (float s : out) ASSERT_EQ(s, 0.0f);
}

}  // namespace
}  // namespace floeplay
