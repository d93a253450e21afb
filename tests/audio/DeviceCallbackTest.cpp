// The same path through SDL's dummy driver, whose thread runs the mix callback while this thread plays, polls
// and sets volumes (run under ThreadSanitizer to check the hand-over).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "audio/AudioFixtures.h"
#include "audio/MusicPlayer.h"
#include "audio/SoundBank.h"
#include "platform/audio/MidiSynth.h"

namespace floeplay {
namespace {

using namespace floeplay::testing;
namespace fs = std::filesystem;

TEST(DeviceCallback, MusicAndEffectsRunOnTheDeviceThread) {
  if (!fs::exists(audio::soundfontPath())) GTEST_SKIP() << "no soundfont";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setAudioAvailable(true);
  const fs::path folder = fs::temp_directory_path() / ("floeplay_device_" + std::to_string(::getpid()));
  writeFile(folder / "sound" / "tone.wav", toneWav(2205));
  writeFile(folder / "midi" / "tune.mid", smf(0, 96, {noteTrack(96, 8)}));

  SoundBank bank;
  bank.setFolder((folder / "sound").string());
  bank.open();
  ASSERT_TRUE(audioAvailable());
  ASSERT_TRUE(audio::audioDevice().hasDevice());
  bank.load("tone.wav");
  MusicPlayer player;
  player.setProgramFolder(folder.string());
  player.names = {"tune.mid"};
  player.cueTimes = {0};
  player.openMusic();
  ASSERT_TRUE(player.ready);
  player.select(0);
  player.play();

  // Wait (at most ten seconds) for the device thread to carry the track past its first unit.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int plays = 0;
  while (player.position() < 1.0f && std::chrono::steady_clock::now() < giveUp) {
    playEffect(bank, "tone.wav", SoundSettings{true, 100 - plays % 50});
    ++plays;
    bank.pruneInstances(true);
    player.setVolume(musicLevel(plays % 100));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(player.position(), 1.0f);
  EXPECT_TRUE(player.isPlaying());
  bank.stopAllInstances();
  bank.releaseAll();
  player.shutdown();
  audio::midiSynth().close();
  audio::audioDevice().close();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace floeplay
