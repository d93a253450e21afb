// What the music player needs of a music system: load a MIDI file by path, play it once from its start, set a
// master volume, ask whether it still plays, read its position and length. The real one plays through the
// platform's synthesizer; tests give the player a fake.
#pragma once

#include <string>

namespace floeplay {

class MusicBackend {
 public:
  virtual ~MusicBackend() = default;
  virtual bool open() = 0;  // true when the music system can play
  // Waits for what open() still loads beside the caller (the soundfont) to end; a backend may load nothing so.
  virtual void finishOpening() {}
  virtual void close() = 0;  // stops and forgets the loaded track
  virtual bool load(const std::string& path) = 0;
  // Reads a track ahead, so that its load reads no file; a backend may ignore it.
  virtual void preload(const std::string& path) { (void)path; }
  virtual void play() = 0;  // once, from the start
  virtual void stop() = 0;
  virtual bool isPlaying() = 0;
  virtual float position() = 0;  // music time / 1100, fraction dropped
  virtual float length() = 0;    // the loaded track's length in the same units
  virtual void setMasterVolume(int hundredthsDb) = 0;
};

// The backend over the process-wide audio device and synthesizer; the soundfont comes from chooseSoundfont.
MusicBackend& synthMusicBackend();

}  // namespace floeplay
