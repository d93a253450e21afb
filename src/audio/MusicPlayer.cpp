/*
 * Turns the scene's periodic ticks into background music by driving one MusicBackend through a
 * process-wide player. The path folder and an opened backend must be in place before the playlist
 * is loaded, because loading it also preloads the tracks. On a tick, advanceRunningOrder picks an
 * index, select builds the path and reopens the backend for it, and play and setVolume follow. The
 * free functions keep no state of their own: the step counter and the harp flag belong to the
 * caller.
 */
#include "audio/MusicPlayer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "audio/AudioRandom.h"
#include "audio/Playlist.h"
#include "audio/SoundBank.h"
#include "platform/trace/Trace.h"

namespace floeplay {

namespace {

void printAndExit(const char* message, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, message);
  std::exit(1);
}

// Constructed during static initialisation, so synthMusicBackend() is called then and must not
// depend on globals of other source files.
MusicPlayer gPlayer;

constexpr const char* kMidiFolder = "/midi/";

// The random part of the running order: a draw of 0..6 picks the track.
constexpr std::array<int, 7> kPoolTracks = {7, 10, 2, 5, 4, 11, 12};

}  // namespace

MusicPlayer& musicPlayer() {
  return gPlayer;
}

MusicPlayer::MusicPlayer(MusicBackend* backend)
    : backend_(backend ? *backend : synthMusicBackend()), fatal_(&printAndExit) {}

void MusicPlayer::setFatalErrorHook(FatalErrorFn hook) {
  fatal_ = hook ? hook : &printAndExit;
}

void MusicPlayer::openMusic() {
  ready = backend_.open();
}

void MusicPlayer::finishOpening() {
  backend_.finishOpening();
}

void MusicPlayer::loadPlaylist(const std::string& fileName) {
  Playlist list;
  if (!readPlaylistFile(fileName, list)) return;
  names = std::move(list.names);
  cueTimes = std::move(list.cueTimes);
  reserveTrackPath();
  preloadTracks();
}

// Borrows trackPath_ as scratch space, so afterwards it holds the last preloaded path until select
// assigns it again.
void MusicPlayer::preloadTracks() {
  if (!audioAvailable() || !ready) return;
  for (const std::string& name : names) {
    if (!isPlainTrackName(name)) continue;
    trackPath_.assign(programFolder_).append(kMidiFolder).append(name);
    backend_.preload(trackPath_);
  }
}

void MusicPlayer::setProgramFolder(std::string folder) {
  programFolder_ = std::move(folder);
  reserveTrackPath();
}

// Both the folder and the names affect the length, so each setter calls this. With folder "." and
// a longest name of 12 characters it reserves 1 + 6 + 12 = 19.
void MusicPlayer::reserveTrackPath() {
  size_t longest = 0;
  for (const std::string& n : names) longest = std::max(longest, n.size());
  trackPath_.reserve(programFolder_.size() + std::strlen(kMidiFolder) + longest);
}

void MusicPlayer::select(int index) {
  if (!audioAvailable()) return;
  if (index < 0 || static_cast<size_t>(index) >= names.size()) {
    // No name for it: skipped. The track before it goes too, so the play that follows plays nothing instead of
    // the old track again.
    shutdown();
    return;
  }
  // The history moves before the load is tried, so currentTrack names the new index even when
  // loading fails; a skipped index leaves it unchanged.
  previousTrack = currentTrack;
  previousTrack2 = currentTrack;
  currentTrack = index;
  const std::string& name = names[index];
  if (!isPlainTrackName(name)) {
    // A name reaching outside the music folder is refused like a missing track.
    shutdown();
    fatal_(kMediaNotFoundText, kMediaNotFoundCaption);
    // An installed hook may return, so the load must still be skipped here.
    return;
  }
  trackPath_.assign(programFolder_).append(kMidiFolder).append(name);
  loadTrack(trackPath_);
  if (!trackLoaded_) return;
  if (TraceSink* trace = traceSink()) trace->track(index);
}

void MusicPlayer::loadTrack(const std::string& path) {
  if (!audioAvailable()) return;
  shutdown();
  openMusic();         // a fresh start for every track, so music time begins at zero
  if (!ready) return;  // the music system went away: no music, as when it never opened
  if (!backend_.load(path)) {
    fatal_(kMediaNotFoundText, kMediaNotFoundCaption);
    return;
  }
  trackLoaded_ = true;
}

void MusicPlayer::play() {
  if (!audioAvailable()) return;
  backend_.play();
  started = true;
}

void MusicPlayer::setVolume(int v) {
  if (!audioAvailable()) return;
  // The backend takes hundredths of a decibel below full level: music volume 50 gives v = 2500,
  // hence -2500, or -25 dB.
  backend_.setMasterVolume(v - kFullMusicVolume);
}

void MusicPlayer::stop() {
  if (!audioAvailable()) return;
  backend_.stop();
}

void MusicPlayer::shutdown() {
  if (!audioAvailable()) return;
  stop();
  backend_.close();
  trackLoaded_ = false;
}

bool MusicPlayer::isPlaying() {
  if (!audioAvailable()) return false;
  return backend_.isPlaying();
}

float MusicPlayer::position() {
  if (!audioAvailable()) return 0.0f;
  return backend_.position();
}

float MusicPlayer::length() {
  if (!isPlaying()) return 0.0f;
  storedLength = backend_.length();
  return storedLength;
}

// While nothing plays, length() is 0, so any positive x at position 0 gives true.
bool MusicPlayer::endsWithin(float x) {
  return length() < position() + x;
}

int musicLevel(int musicVolume) {
  return musicVolume * 50;
}

RunningOrderStep advanceRunningOrder(MusicPlayer& player, int& step, const MusicSettings& settings) {
  if (!audioAvailable() || !player.ready) return RunningOrderStep::None;
  if (player.isPlaying()) return RunningOrderStep::None;
  if (step == 0) {
    player.select(3);
    step = 1;
  } else if (step == 1) {
    player.select(kHarpTrack);
    player.play();
    player.setVolume(0);  // almost silent until the bear lifts the harp
    step = 2;
    return RunningOrderStep::Harp;
  } else if (step == 2) {
    player.select(0);
    step = 3;
  } else {
    ++step;
    int track;
    do {
      track = kPoolTracks[static_cast<size_t>(audioRandomRange(0, static_cast<int>(kPoolTracks.size())))];
    } while (track == player.currentTrack);
    player.select(track);
  }
  player.play();
  player.setVolume(settings.musicOn ? musicLevel(settings.musicVolume) : 0);
  return RunningOrderStep::Track;
}

void followHarp(MusicPlayer& player, float f, float n, int& harpMusicStarted, int musicVolume) {
  if (f <= 0.15f * n) {
    player.setVolume(0);
    harpMusicStarted = 0;
  }
  // The flag limits the restart to one per pass; the silent opening frames clear it for the next.
  // With n = 100, frame 10 clears it and frame 20 starts the track.
  if (f > 0.15f * n && harpMusicStarted == 0) {
    player.play();  // starts the harp track over, now in step with the bear
    player.setVolume(musicLevel(musicVolume));
    harpMusicStarted = 1;
  }
  if (f > 0.15f * n && f <= 0.95f * n) player.setVolume(musicLevel(musicVolume));
  // Must come last: at exactly 0.95 n the line above also applies, and this zero has to win.
  if (player.currentTrack == kHarpTrack && f >= 0.95f * n && f <= 1.0f * n) player.setVolume(0);
}

}  // namespace floeplay
