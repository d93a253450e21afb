/*
 * Builds MIDI byte buffers in memory, hands them to readSmf and checks the verdict and, for
 * accepted input, the division, track count and last tick. One table drives the accept and reject
 * cases, and a second test cuts a good two-track file at each length below its full size. The last
 * test leaves the reader aside and checks the conversion from ticks to music time units. No case
 * reads a disk file, so the bytes in the table are the whole input.
 */
#include <gtest/gtest.h>

#include "audio/AudioFixtures.h"
#include "platform/audio/SmfReader.h"

namespace floeplay::audio {
namespace {

using namespace floeplay::testing;

Bytes track(std::initializer_list<uint8_t> events) {
  return Bytes(events);
}

struct SmfCase {
  const char* name;
  Bytes file;
  bool ok;
  int division;
  int tracks;
  uint64_t lastTick;
};

std::vector<SmfCase> smfCases() {
  const Bytes eot = track({0x00, 0xFF, 0x2F, 0x00});
  // Running status: one note-on status then two notes; a program change (one data byte); a sysex.
  const Bytes running = track(
      {0x00, 0x90, 60, 100, 0x60, 62, 100, 0x00, 0xC0, 5, 0x81, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0xFF, 0x2F, 0x00});
  // The header chunk takes 14 bytes (tag 4, length 4, data 6), so the junk inserted there sits
  // right before the first track. Its length field says 2, which matches its payload of 1 and 2.
  Bytes withJunk = smf(1, 96, {noteTrack(96, 2)});
  // An unknown chunk between header and track is skipped.
  withJunk.insert(withJunk.begin() + 14, {'J', 'U', 'N', 'K', 0, 0, 0, 2, 1, 2});
  Bytes truncated = smf(0, 96, {noteTrack(96, 4)});
  truncated.resize(truncated.size() - 5);
  Bytes smpte = smf(0, 96, {eot});
  // Byte 12 is the high byte of the big-endian division. The set top bit of 0xE7 marks SMPTE time
  // instead of ticks per quarter note.
  smpte[12] = 0xE7;
  Bytes longVlq = smf(0, 96, {track({0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00})});
  Bytes badHeaderLen = smf(0, 96, {eot});
  badHeaderLen[7] = 200;

  // In the running status row the delta 0x81 0x00 is one number, 1 x 128 + 0 = 128, so the last
  // tick is 96 + 128 = 224. Rejected rows hold zeros that are not compared.
  return {
      {"format 0", smf(0, 96, {noteTrack(96, 4)}), true, 96, 1, 4 * 96 + 1},
      {"format 1, the longest track counts", smf(1, 480, {noteTrack(480, 2), noteTrack(480, 5, 1), eot}), true, 480, 3,
       5 * 480 + 1},
      {"running status, one-byte messages and sysex", smf(0, 96, {running}), true, 96, 1, 0x60 + 0x80},
      {"a track without end-of-track counts to its last event", smf(0, 96, {track({0x10, 0x90, 60, 1})}), true, 96, 1,
       0x10},
      {"unknown chunks are skipped", withJunk, true, 96, 1, 2 * 96 + 1},
      {"format 2", smf(2, 96, {eot}), false, 0, 0, 0},
      {"format 0 with two tracks", smf(0, 96, {eot, eot}), false, 0, 0, 0},
      {"no tracks", smf(1, 96, {}), false, 0, 0, 0},
      {"division 0", smf(0, 0, {eot}), false, 0, 0, 0},
      {"SMPTE division", smpte, false, 0, 0, 0},
      {"truncated track", truncated, false, 0, 0, 0},
      {"running status without status", smf(0, 96, {track({0x00, 60, 100})}), false, 0, 0, 0},
      {"delta longer than four bytes", longVlq, false, 0, 0, 0},
      {"header length past the end", badHeaderLen, false, 0, 0, 0},
      {"data byte with the high bit", smf(0, 96, {track({0x00, 0x90, 0x80, 0x10})}), false, 0, 0, 0},
      {"not MIDI", Bytes(20, 'x'), false, 0, 0, 0},
      {"empty", Bytes{}, false, 0, 0, 0},
  };
}

TEST(SmfReader, AcceptsAndRejects) {
  for (const SmfCase& c : smfCases()) {
    SCOPED_TRACE(c.name);
    SmfInfo info;
    std::string error;
    const bool ok = readSmf(c.file.data(), c.file.size(), info, &error);
    // ASSERT leaves the test at the first wrong verdict, so the rows after it are not run.
    ASSERT_EQ(ok, c.ok) << error;
    if (ok) {
      EXPECT_EQ(info.division, c.division);
      EXPECT_EQ(info.tracks, c.tracks);
      EXPECT_EQ(info.lastTick, c.lastTick);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(SmfReader, EveryTruncationIsSafe) {
  const Bytes file = smf(1, 96, {noteTrack(96, 3), noteTrack(96, 2, 1)});
  for (size_t n = 0; n < file.size(); ++n) {
    SmfInfo info;
    EXPECT_FALSE(readSmf(file.data(), n, info)) << n;  // the second track's length always runs past a cut
  }
}

TEST(MusicTime, CountsSevenHundredSixtyEightPerQuarterThenDividesBy1100) {
  struct {
    uint64_t ticks;
    int division;
    float units;
  } cases[] = {
      {0, 96, 0},     {96, 96, 0},                                       // 768 / 1100 drops to 0
      {143, 96, 1},                                                      // floor(143 x 8) = 1144 -> 1
      {1100, 768, 1}, {2199, 768, 1}, {2200, 768, 2}, {1000, 7, 99740},  // floor(1000 x 768 / 7) = 109714 -> 99
      {5, 0, 0},
  };
  // The integer division runs before the cast, so 99.74 drops to 99. Index 6 is the {1000, 7} row
  // and has to move if a row is inserted above it.
  cases[6].units = float(109714 / 1100);
  for (const auto& c : cases) EXPECT_EQ(musicTimeUnits(c.ticks, c.division), c.units) << c.ticks << "/" << c.division;
}

}  // namespace
}  // namespace floeplay::audio
