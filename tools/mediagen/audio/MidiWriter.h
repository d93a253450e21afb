// A small Standard MIDI File writer: tracks of timed events, encoded as format 1 with running status.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace floeplay::mediagen {

// Appends v as a MIDI variable-length quantity (7 bits a byte, high bit set on all but the last; v < 2^28).
void appendVlq(std::vector<uint8_t>& out, uint32_t v);

struct MidiEvent {
  uint32_t tick = 0;
  uint32_t order = 0;          // insertion order, to keep equal ticks stable
  std::vector<uint8_t> bytes;  // status byte first; meta events as FF type len data
};

class MidiTrack {
 public:
  explicit MidiTrack(std::string name = {});
  void noteOn(uint32_t tick, int channel, int key, int velocity);
  void noteOff(uint32_t tick, int channel, int key);
  // A note from `tick` lasting `length` ticks.
  void note(uint32_t tick, uint32_t length, int channel, int key, int velocity);
  void program(uint32_t tick, int channel, int program);
  void controller(uint32_t tick, int channel, int number, int value);
  void tempo(uint32_t tick, double bpm);
  void timeSignature(uint32_t tick, int numerator, int denominatorPower);
  // The track's bytes without the chunk header: events sorted by tick (note-offs first), end of track last.
  std::vector<uint8_t> encode() const;
  uint32_t lastTick() const;

 private:
  void add(uint32_t tick, std::vector<uint8_t> bytes);
  std::vector<MidiEvent> events_;
};

class MidiFile {
 public:
  explicit MidiFile(int division) : division_(division) {}
  MidiTrack& addTrack(std::string name);
  int division() const { return division_; }
  uint32_t lastTick() const;
  std::vector<uint8_t> encode() const;  // "MThd" (format 1) then one "MTrk" per track

 private:
  int division_;
  std::deque<MidiTrack> tracks_;  // a deque, so references handed out by addTrack stay valid
};

}  // namespace floeplay::mediagen
