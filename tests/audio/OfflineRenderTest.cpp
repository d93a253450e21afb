// The whole path from the sound bank and the music player down to the mixed samples, rendered offline.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <utility>

#include <sys/stat.h>

#include "audio/AudioFixtures.h"
#include "audio/MusicPlayer.h"
#include "audio/SoundBank.h"
#include "platform/audio/MidiSynth.h"

namespace floeplay {
namespace {

using namespace floeplay::testing;
namespace fs = std::filesystem;

constexpr int kRate = 48000;
constexpr int kDivision = 96;  // 120 beats per minute: a quarter note is half a second

int gFatalErrors = 0;

double rms(const std::vector<float>& v) {
  double sum = 0;
  for (float s : v) sum += double(s) * s;
  return std::sqrt(sum / double(v.size()));
}

class OfflineRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(audio::soundfontPath())) GTEST_SKIP() << "no soundfont at " << audio::soundfontPath();
    setAudioAvailable(true);
    folder_ = fs::temp_directory_path() / ("floeplay_render_" + std::to_string(::getpid()));
    writeFile(folder_ / "sound" / "tone.wav", toneWav(22050 * 2, 1, 22050, 0.5));
    writeFile(folder_ / "midi" / "tune.mid", smf(1, kDivision, {noteTrack(kDivision, 16), noteTrack(kDivision, 8, 1)}));
    ASSERT_TRUE(audio::audioDevice().openOffline(kRate));
    player_.setProgramFolder(folder_.string());
    player_.names = {"tune.mid"};
    player_.cueTimes = {0};
    player_.openMusic();
    ASSERT_TRUE(player_.ready);
    bank_.setFolder((folder_ / "sound").string());
    bank_.open();
    bank_.load("tone.wav");
    ASSERT_TRUE(bank_.isLoaded(0));
  }
  void TearDown() override {
    bank_.stopAllInstances();
    bank_.releaseAll();
    player_.shutdown();
    audio::midiSynth().close();
    audio::audioDevice().close();
    fs::remove_all(folder_);
  }
  std::vector<float> render(double seconds) {
    std::vector<float> out(size_t(seconds * kRate) * 2);
    // In device-sized pieces, as the callback would.
    for (size_t at = 0; at < out.size(); at += 2 * 1024) {
      const int frames = int(std::min<size_t>(1024, (out.size() - at) / 2));
      audio::audioDevice().render(out.data() + at, frames);
    }
    return out;
  }

  fs::path folder_;
  MusicPlayer player_;
  SoundBank bank_{&audio::audioDevice()};
};

TEST_F(OfflineRender, MusicPositionAdvancesWithRenderedTime) {
  player_.select(0);
  player_.play();
  player_.setVolume(kFullMusicVolume);
  EXPECT_TRUE(player_.isPlaying());
  EXPECT_EQ(player_.position(), 0.0f);
  // 16 quarters + 1 tick: floor(1537 x 768 / 96) / 1100 = 11.
  EXPECT_EQ(player_.length(), 11.0f);
  const auto music = render(1.5);  // three quarters: 288 ticks, floor(2304 / 1100) = 2
  EXPECT_GT(rms(music), 0.001);
  float peak = 0;
  for (float s : music) peak = std::max(peak, std::abs(s));
  EXPECT_LT(peak, 1.0f);  // no clipping
  EXPECT_EQ(player_.position(), 2.0f);
  EXPECT_FALSE(player_.endsWithin(8.0f));
  EXPECT_TRUE(player_.endsWithin(10.0f));
  render(6.0);  // to 7.5 s: the last note still sounds
  EXPECT_TRUE(player_.isPlaying());
  EXPECT_EQ(player_.position(), 10.0f);
  render(0.6);  // past the last event at 8.005 s
  EXPECT_FALSE(player_.isPlaying());
  player_.play();  // plays again from the start, as the harp does
  EXPECT_TRUE(player_.isPlaying());
  EXPECT_EQ(player_.position(), 0.0f);
  render(0.75);  // 144 ticks: floor(1152 / 1100) = 1
  EXPECT_EQ(player_.position(), 1.0f);
  player_.stop();
  EXPECT_FALSE(player_.isPlaying());
  EXPECT_EQ(player_.length(), 0.0f);
  EXPECT_TRUE(player_.endsWithin(0.1f));
}

TEST_F(OfflineRender, MusicLevelFollowsTheVolumeAndIsSilentAtTheBottom) {
  player_.select(0);
  player_.play();
  player_.setVolume(kFullMusicVolume);
  const double full = rms(render(1.0));
  player_.play();  // starts over
  player_.setVolume(kFullMusicVolume - 2000);
  const double lower = rms(render(1.0));
  player_.play();
  player_.setVolume(0);  // -50 dB: music off
  const auto off = render(1.0);
  ASSERT_GT(full, 0.001);
  EXPECT_NEAR(lower / full, 0.1, 0.02);
  EXPECT_EQ(rms(off), 0.0);
  EXPECT_TRUE(player_.isPlaying());  // switched off, the track still runs
}

TEST_F(OfflineRender, EffectAndMusicMixTogether) {
  player_.select(0);
  player_.play();
  player_.setVolume(0);  // silent music
  playEffect(bank_, "tone.wav", SoundSettings{true, 100});
  const double effectOnly = rms(render(0.5));
  EXPECT_NEAR(effectOnly, 0.5 / std::sqrt(2.0), 0.02);  // a sine of amplitude 0.5
  bank_.stopAllInstances();
  playEffect(bank_, "tone.wav", SoundSettings{true, 80});  // -20 dB
  const double quieter = rms(render(0.5));
  EXPECT_NEAR(quieter / effectOnly, 0.1, 0.005);
  player_.setVolume(kFullMusicVolume);
  const double both = rms(render(0.5));
  EXPECT_GT(both, quieter * 1.05);
}

TEST_F(OfflineRender, TracksLoadInTurnAndAFifoOrAFolderIsRefusedWithoutWaiting) {
  writeFile(folder_ / "midi" / "short.mid", smf(1, kDivision, {noteTrack(kDivision, 4)}));
  ASSERT_EQ(::mkfifo((folder_ / "midi" / "pipe.mid").c_str(), 0600), 0);
  fs::create_directories(folder_ / "midi" / "folder.mid");
  audio::MidiSynth& synth = audio::midiSynth();
  // One track after the other, back and forth: each plays as itself, whichever storage it was read into.
  for (int round = 0; round < 3; ++round) {
    for (const auto& [name, length] : {std::pair{"tune.mid", 11.0f}, std::pair{"short.mid", 2.0f}}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(synth.load((folder_ / "midi" / name).string()));
      player_.play();
      EXPECT_EQ(player_.length(), length);
      EXPECT_TRUE(player_.isPlaying());
    }
  }
  for (const char* name : {"pipe.mid", "folder.mid", "missing.mid"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(synth.load((folder_ / "midi" / name).string()));
    EXPECT_FALSE(synth.hasTrack());
  }
  EXPECT_TRUE(synth.load((folder_ / "midi" / "tune.mid").string()));
}

TEST_F(OfflineRender, PreloadedTracksPlayWithoutTheirFiles) {
  writeFile(folder_ / "midi" / "short.mid", smf(1, kDivision, {noteTrack(kDivision, 4)}));
  player_.names = {"tune.mid", "short.mid", "missing.mid", "../tune.mid", "tune.mid"};
  player_.cueTimes.assign(player_.names.size(), 0);
  gFatalErrors = 0;
  player_.setFatalErrorHook([](const char*, const char*) { ++gFatalErrors; });
  player_.preloadTracks();
  EXPECT_EQ(audio::midiSynth().preloadedTracks(), 2u) << "the two readable tracks, once each";
  // The files go away; the tracks still play as themselves, and the missing one is still fatal when it is due.
  fs::remove(folder_ / "midi" / "tune.mid");
  fs::remove(folder_ / "midi" / "short.mid");
  for (const auto& [index, length] : {std::pair{0, 11.0f}, std::pair{1, 2.0f}, std::pair{4, 11.0f}}) {
    SCOPED_TRACE(index);
    player_.select(index);
    player_.play();
    EXPECT_EQ(player_.length(), length);
  }
  EXPECT_EQ(gFatalErrors, 0);
  player_.select(2);
  EXPECT_EQ(gFatalErrors, 1);
  // Closing the synthesizer forgets them.
  audio::midiSynth().close();
  EXPECT_EQ(audio::midiSynth().preloadedTracks(), 0u);
  player_.setFatalErrorHook(nullptr);
}

}  // namespace
}  // namespace floeplay

namespace floeplay {
namespace {

TEST(MusicSystem, IsNotReadyWithoutASoundfont) {
  setAudioAvailable(true);
  ASSERT_TRUE(audio::audioDevice().openOffline(kRate));
  for (const char* path : {"/nonexistent/none.sf2", "/etc/hostname"}) {
    SCOPED_TRACE(path);
    setenv("FLOEPLAY_SOUNDFONT", path, 1);
    MusicPlayer player;
    player.openMusic();
    EXPECT_FALSE(player.ready);
    int step = 0;
    EXPECT_EQ(advanceRunningOrder(player, step, {}), RunningOrderStep::None);
    EXPECT_EQ(step, 0);
  }
  unsetenv("FLOEPLAY_SOUNDFONT");
  audio::audioDevice().close();
}

// The soundfont loads beside the rest of start-up; one that looks like a soundfont but does not load leaves the
// music not ready once start-up settles it (the second open), exactly as a failed load did before, and it is not
// tried again.
TEST(MusicSystem, ASoundfontThatFailsToLoadLeavesTheMusicNotReady) {
  setAudioAvailable(true);
  ASSERT_TRUE(audio::audioDevice().openOffline(kRate));
  const fs::path broken = fs::temp_directory_path() / ("floeplay_broken_" + std::to_string(::getpid()) + ".sf2");
  Bytes bytes = {'R', 'I', 'F', 'F', 200, 0, 0, 0, 's', 'f', 'b', 'k'};
  bytes.resize(208, 0x5a);
  writeFile(broken, bytes);
  setenv("FLOEPLAY_SOUNDFONT", broken.c_str(), 1);
  MusicPlayer player;
  player.openMusic();
  player.openMusic();
  EXPECT_FALSE(player.ready);
  EXPECT_FALSE(audio::midiSynth().isOpen());
  player.openMusic();
  EXPECT_FALSE(player.ready);
  int step = 0;
  EXPECT_EQ(advanceRunningOrder(player, step, {}), RunningOrderStep::None);
  unsetenv("FLOEPLAY_SOUNDFONT");
  fs::remove(broken);
  audio::audioDevice().close();
}

}  // namespace
}  // namespace floeplay
