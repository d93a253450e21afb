/*
 * Walks a MIDI file held in memory once, storing no events, to learn its format, division, track
 * count and last tick. readSmf checks the header, then gives each track chunk to readTrack as a
 * Cursor limited to that chunk, so a wrong length inside a track cannot reach into the next one.
 * Out is filled only after the last track passes, so a failure leaves it at its defaults.
 */
#include "platform/audio/SmfReader.h"

#include <algorithm>

namespace floeplay::audio {

namespace {

constexpr int kMaxVlqBytes = 4;

// p and left move together. A refused byte or skip moves neither, but a refused vlq may already
// have taken bytes.
struct Cursor {
  const uint8_t* p;
  size_t left;

  bool byte(uint8_t& b) {
    if (left == 0) return false;
    b = *p++;
    --left;
    return true;
  }
  // The count is compared before p moves, so a huge length never forms a pointer past the data.
  bool skip(uint64_t n) {
    if (n > left) return false;
    p += n;
    left -= static_cast<size_t>(n);
    return true;
  }
  // Each byte adds seven bits, and a set high bit means more follow: 0x81 0x48 gives (1 << 7) |
  // 0x48 = 200. Four bytes fill at most 28 bits, so v cannot overflow.
  bool vlq(uint32_t& v) {
    v = 0;
    for (int i = 0; i < kMaxVlqBytes; ++i) {
      uint8_t b;
      if (!byte(b)) return false;
      v = (v << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;  // longer than four bytes
  }
};

uint32_t be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t be16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// Walks one track's events; lastTick gets the absolute tick of its last event.
bool readTrack(Cursor c, uint64_t& lastTick, std::string* error) {
  uint64_t tick = 0;
  uint8_t running = 0;
  bool any = false;
  while (c.left > 0) {
    uint32_t delta;
    if (!c.vlq(delta)) return fail(error, "bad delta time in a track");
    tick += delta;
    uint8_t status;
    if (!c.byte(status)) return fail(error, "track ends inside an event");
    if (status == 0xFF) {
      uint8_t type;
      uint32_t len;
      if (!c.byte(type) || !c.vlq(len) || !c.skip(len)) return fail(error, "bad meta event");
      any = true;
      lastTick = tick;
      // Bytes after this event are ignored; readSmf moves on by the chunk's length, not by where
      // this walk stopped.
      if (type == 0x2F) return true;  // end of track
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      uint32_t len;
      if (!c.vlq(len) || !c.skip(len)) return fail(error, "bad system exclusive event");
      running = 0;
      any = true;
      lastTick = tick;
      continue;
    }
    int dataBytes;
    if (status & 0x80) {
      if (status >= 0xF0) return fail(error, "system message inside a track");
      running = status;
      // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
      // messages two.
      dataBytes = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 1 : 2;
    } else {
      if (running == 0) return fail(error, "running status without a status byte");
      dataBytes = ((running & 0xF0) == 0xC0 || (running & 0xF0) == 0xD0) ? 0 : 1;  // status was the first
    }
    for (int i = 0; i < dataBytes; ++i) {
      uint8_t d;
      if (!c.byte(d)) return fail(error, "track ends inside an event");
      if (d & 0x80) return fail(error, "bad data byte");
    }
    any = true;
    lastTick = tick;
  }
  (void)any;
  return true;  // a track without an end-of-track event still counts up to its last event
}

}  // namespace

// Multiplies before dividing to keep precision: 4800 ticks at division 480 are 7680 music ticks,
// and 7680 / 1100 gives 6.
float musicTimeUnits(uint64_t fileTicks, int division) {
  if (division <= 0) return 0.0f;
  // Tick counts stay far below 2^64 / 768: a file holds at most 2^32 bytes of four-byte deltas.
  const uint64_t musicTicks = fileTicks * kMusicTicksPerQuarter / static_cast<uint64_t>(division);
  return static_cast<float>(musicTicks / kMusicTimeUnit);
}

bool readSmf(const uint8_t* data, size_t size, SmfInfo& out, std::string* error) {
  out = SmfInfo{};
  // 14 bytes are the id, the length and the six header bytes read below; this also keeps size - 8
  // from wrapping.
  if (data == nullptr || size < 14 || !std::equal(data, data + 4, "MThd")) return fail(error, "not a MIDI file");
  const uint32_t headerLen = be32(data + 4);
  if (headerLen < 6 || headerLen > size - 8) return fail(error, "bad MIDI header");
  const int format = be16(data + 8);
  const int tracks = be16(data + 10);
  const uint16_t division = be16(data + 12);
  if (format > 1) return fail(error, "unsupported MIDI format");
  if (division & 0x8000) return fail(error, "SMPTE time division is not supported");
  if (division == 0) return fail(error, "division is zero");
  if (tracks == 0 || (format == 0 && tracks != 1)) return fail(error, "bad track count");

  Cursor c{data + 8 + headerLen, size - 8 - headerLen};
  int found = 0;
  uint64_t lastTick = 0;
  while (found < tracks) {
    if (c.left < 8) return fail(error, "missing track");
    const uint8_t* id = c.p;
    const uint32_t len = be32(c.p + 4);
    c.skip(8);
    if (len > c.left) return fail(error, "track runs past the end of the file");
    if (std::equal(id, id + 4, "MTrk")) {
      uint64_t trackLast = 0;
      if (!readTrack(Cursor{c.p, len}, trackLast, error)) return false;
      // Tracks all start at tick zero, so the longest one sets the length.
      lastTick = std::max(lastTick, trackLast);
      ++found;
    }
    c.skip(len);  // unknown chunks are skipped
  }
  out.format = format;
  out.division = division;
  out.tracks = found;
  out.lastTick = lastTick;
  return true;
}

}  // namespace floeplay::audio
