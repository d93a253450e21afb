// The MIDI playlist: one track at a time from the list read at start-up, in the running order the scene director
// advances twice a second. The bear's actions read which track plays, where in it and how long it is.
#pragma once

#include <string>
#include <vector>

#include "audio/MusicBackend.h"

namespace floeplay {

// Shows a fatal message and ends the program; the application installs one that shows a message box. The default
// prints "caption: message" on standard error and exits with code 1.
using FatalErrorFn = void (*)(const char* message, const char* caption);

constexpr const char* kMediaNotFoundText =
    "Media not found: a music track that midi/musiclist.txt names is missing or cannot be read, Floeplay will now quit";
constexpr const char* kMediaNotFoundCaption = "Floeplay music";
constexpr const char* kPlaylistFile = "midi/musiclist.txt";
constexpr int kHarpTrack = 8;
constexpr int kFullMusicVolume = 5000;  // setVolume's argument for full level; 0 is -50 dB, which is silence here

class MusicPlayer {
 public:
  // The backend defaults to the synthesizer.
  explicit MusicPlayer(MusicBackend* backend = nullptr);

  void openMusic();
  // Waits for the music system's loading that openMusic left running beside the caller (the soundfont).
  void finishOpening();
  // Reads the playlist; a file that cannot be opened leaves the lists as they are.
  void loadPlaylist(const std::string& fileName);
  // Reads every listed track ahead (the playlist does this once the music system is ready), so that a track
  // change reads no file; a track missing now is still fatal when it is due.
  void preloadTracks();
  // Loads track index from the program folder's "midi" folder. An index with no name is skipped: the track
  // loaded before is let go, so nothing plays until the next select. A name that cannot be loaded (or that is not a
  // plain file name) is fatal. The trace hears of a track only once it is really loaded.
  void select(int index);
  void loadTrack(const std::string& path);
  void play();  // the loaded track from its start; nothing after a skipped select
  // v = 5000 is full level, every hundred below it one decibel less; at 0 (-50 dB) and below, silence.
  void setVolume(int v);
  void stop();
  void shutdown();
  bool isPlaying();
  float position();  // music time / 1100
  float length();    // 0 while nothing plays; otherwise the track's length, also kept in storedLength
  bool endsWithin(float x);

  void setProgramFolder(std::string folder);
  const std::string& programFolder() const { return programFolder_; }
  void setFatalErrorHook(FatalErrorFn hook);

  int previousTrack = 0;
  int previousTrack2 = 0;
  int currentTrack = 0;
  float storedLength = 0.0f;
  bool started = false;
  bool ready = false;
  std::vector<std::string> names;
  std::vector<float> cueTimes;

 private:
  MusicBackend& backend_;
  // Room in the track path for the longest name, so that a track change in the frame loop does not allocate.
  void reserveTrackPath();

  std::string programFolder_ = ".";
  std::string trackPath_;     // the selected track's file
  bool trackLoaded_ = false;  // the last loadTrack succeeded and nothing has let it go since
  FatalErrorFn fatal_;
};

// The process-wide music player.
MusicPlayer& musicPlayer();

// The application's music settings, as the running order needs them.
struct MusicSettings {
  bool musicOn = true;
  int musicVolume = 100;  // 0..100
};

// setVolume's argument for a music volume of 0..100: music volume x 50.
int musicLevel(int musicVolume);

enum class RunningOrderStep {
  None,   // nothing started (not ready, a track still plays)
  Track,  // the next track started
  Harp,   // the harp track started silenced: the scene sets trackActionDone and lets the bear play the harp
};

// One tick of the running order (the scene director's half-second music timer), with the scene's step counter:
// 3, 8 (the harp), 0, then random picks from 7, 10, 2, 5, 4, 11, 12 without immediate repeats.
RunningOrderStep advanceRunningOrder(MusicPlayer& player, int& step, const MusicSettings& settings);

// The harp track's volume while the bear plays the harp with music: frame f of an animation of n frames.
// Silent up to 0.15 n; then the track starts over in step with the bear and is heard at the music volume (music
// on or off) until 0.95 n, where track 8 falls silent again.
void followHarp(MusicPlayer& player, float f, float n, int& harpMusicStarted, int musicVolume);

}  // namespace floeplay
