/*
 * Collects timed events track by track and turns them into the bytes of a Standard MIDI File. The
 * event methods only append through MidiTrack::add, in any tick order; sorting, delta times and
 * running status wait until encode. MidiFile::encode writes the header, then asks each track for
 * its body and wraps it in a chunk. Encoding changes no stored event, so it can be repeated.
 */
#include "audio/MidiWriter.h"

#include <algorithm>
#include <cmath>

namespace floeplay::mediagen {

namespace {

uint8_t clamp7(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 127));
}
uint8_t chan(int c) {
  return static_cast<uint8_t>(c & 0x0F);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>((v >> s) & 0xFF));
}

// Sorting rank at one tick: meta first, then note-offs (the old notes end), controllers and programs, note-ons.
int rank(const MidiEvent& e) {
  const uint8_t status = e.bytes[0];
  if (status == 0xFF) return 0;
  const uint8_t kind = status & 0xF0;
  // Velocity 0 counts as an off, as noteOff writes it. Otherwise an off added after a new note-on
  // of the same key and tick would cut the new note.
  if (kind == 0x80 || (kind == 0x90 && e.bytes[2] == 0)) return 1;
  if (kind == 0xB0 || kind == 0xC0) return 2;
  return 3;
}

}  // namespace

void appendVlq(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  // Groups are gathered lowest first and emitted in reverse: 200 is stored as 48 81 and written as
  // 81 48 (hex). Zero still gives one byte.
  buf[n++] = static_cast<uint8_t>(v & 0x7F);
  while ((v >>= 7) != 0 && n < 5) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(buf[--n]);
}

MidiTrack::MidiTrack(std::string name) {
  if (!name.empty()) {
    // The 127 cap keeps the length in a single byte; longer names are cut.
    std::vector<uint8_t> meta = {0xFF, 0x03, static_cast<uint8_t>(std::min<size_t>(name.size(), 127))};
    meta.insert(meta.end(), name.begin(), name.begin() + meta[2]);
    add(0, std::move(meta));
  }
}

void MidiTrack::add(uint32_t tick, std::vector<uint8_t> bytes) {
  events_.push_back({tick, static_cast<uint32_t>(events_.size()), std::move(bytes)});
}

void MidiTrack::noteOn(uint32_t tick, int channel, int key, int velocity) {
  // Velocity is held to at least 1, because 0 would mean note-off.
  add(tick,
      {static_cast<uint8_t>(0x90 | chan(channel)), clamp7(key), static_cast<uint8_t>(std::clamp(velocity, 1, 127))});
}

// Note-off as a note-on of velocity 0, so running status covers whole phrases.
void MidiTrack::noteOff(uint32_t tick, int channel, int key) {
  add(tick, {static_cast<uint8_t>(0x90 | chan(channel)), clamp7(key), 0});
}

void MidiTrack::note(uint32_t tick, uint32_t length, int channel, int key, int velocity) {
  // At zero length the off would sort before its own on and leave the note sounding. Keys out of
  // range are dropped here, where noteOn would clamp them.
  if (length == 0 || key < 0 || key > 127) return;
  noteOn(tick, channel, key, velocity);
  noteOff(tick + length, channel, key);
}

void MidiTrack::program(uint32_t tick, int channel, int program) {
  add(tick, {static_cast<uint8_t>(0xC0 | chan(channel)), clamp7(program)});
}

void MidiTrack::controller(uint32_t tick, int channel, int number, int value) {
  add(tick, {static_cast<uint8_t>(0xB0 | chan(channel)), clamp7(number), clamp7(value)});
}

void MidiTrack::tempo(uint32_t tick, double bpm) {
  // Microseconds per quarter note, in three bytes: 120 bpm gives 500000, or 07 A1 20. Tempos below
  // about 3.6 bpm don't fit.
  const auto us = static_cast<uint32_t>(std::lround(60000000.0 / bpm));
  add(tick,
      {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)});
}

void MidiTrack::timeSignature(uint32_t tick, int numerator, int denominatorPower) {
  add(tick, {0xFF, 0x58, 0x04, clamp7(numerator), clamp7(denominatorPower), 24, 8});
}

uint32_t MidiTrack::lastTick() const {
  uint32_t last = 0;
  for (const MidiEvent& e : events_) last = std::max(last, e.tick);
  return last;
}

std::vector<uint8_t> MidiTrack::encode() const {
  std::vector<const MidiEvent*> sorted;
  sorted.reserve(events_.size());
  for (const MidiEvent& e : events_) sorted.push_back(&e);
  std::stable_sort(sorted.begin(), sorted.end(), [](const MidiEvent* a, const MidiEvent* b) {
    if (a->tick != b->tick) return a->tick < b->tick;
    const int ra = rank(*a), rb = rank(*b);
    if (ra != rb) return ra < rb;
    return a->order < b->order;
  });
  std::vector<uint8_t> out;
  uint32_t now = 0;
  uint8_t running = 0;
  for (const MidiEvent* e : sorted) {
    // Sorting guarantees e->tick >= now, so the unsigned difference can't wrap.
    appendVlq(out, e->tick - now);
    now = e->tick;
    const uint8_t status = e->bytes[0];
    size_t from = 0;
    if (status < 0xF0) {
      // After 90 3C 40, a release 90 3C 00 is written as just 3C 00.
      if (status == running) from = 1;  // running status: the channel status is implied
      running = status;
    } else {
      running = 0;  // meta and system events cancel running status
    }
    out.insert(out.end(), e->bytes.begin() + static_cast<long>(from), e->bytes.end());
  }
  appendVlq(out, 0);
  out.insert(out.end(), {0xFF, 0x2F, 0x00});
  return out;
}

MidiTrack& MidiFile::addTrack(std::string name) {
  return tracks_.emplace_back(std::move(name));
}

uint32_t MidiFile::lastTick() const {
  uint32_t last = 0;
  for (const MidiTrack& t : tracks_) last = std::max(last, t.lastTick());
  return last;
}

std::vector<uint8_t> MidiFile::encode() const {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  put32(out, 6);
  out.insert(out.end(), {0, 1});
  out.push_back(static_cast<uint8_t>(tracks_.size() >> 8));
  out.push_back(static_cast<uint8_t>(tracks_.size() & 0xFF));
  // The top bit must stay clear, as it would select SMPTE time instead of ticks per quarter note.
  out.push_back(static_cast<uint8_t>((division_ >> 8) & 0x7F));
  out.push_back(static_cast<uint8_t>(division_ & 0xFF));
  for (const MidiTrack& t : tracks_) {
    // The chunk length precedes the body, so the body is built first.
    const std::vector<uint8_t> body = t.encode();
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

}  // namespace floeplay::mediagen
