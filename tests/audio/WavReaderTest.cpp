/*
 * Builds WAV files in memory, byte by byte, and checks which ones the reader accepts and what it
 * takes from them. Small helpers make single chunks, which are joined and wrapped in a RIFF form;
 * the faulty files come from wrong sizes, missing parts or bytes changed afterwards. A table
 * covers the accepted and refused layouts, and separate tests cover the format fields, files cut
 * at each length and a missing file.
 */
#include <gtest/gtest.h>

#include "audio/AudioFixtures.h"
#include "audio/WavReader.h"

namespace floeplay {
namespace {

using namespace floeplay::testing;

Bytes fmtChunk(uint16_t tag = 1, uint16_t channels = 1, uint32_t rate = 22050, uint16_t bits = 16) {
  Bytes c;
  putChunk(c, "fmt ", fmtBody(tag, channels, rate, bits));
  return c;
}
// A size passed here is written into the chunk header in place of the body's real length, as with
// 1000 declared over four bytes.
Bytes dataChunk(const Bytes& body, int64_t size = -1) {
  Bytes c;
  putChunk(c, "data", body, size);
  return c;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// The byte count and tag are compared only when the file is expected to be read and is; refused
// cases leave them at 0.
struct WavCase {
  const char* name;
  Bytes file;
  bool ok;
  uint32_t dataBytes;
  uint16_t tag;
};

std::vector<WavCase> wavCases() {
  const Bytes four = {1, 2, 3, 4};
  Bytes extended = fmtBody(3, 1, 48000, 32);
  // A format with a tag other than 1 must carry a count of extra bytes after the basic fields, and
  // as many bytes as it counts. This one is complete: a count of 2, then two bytes.
  put16(extended, 2);  // two extra bytes follow
  extended.insert(extended.end(), {9, 9});
  Bytes extendedChunk;
  putChunk(extendedChunk, "fmt ", extended);
  Bytes missingCount;
  putChunk(missingCount, "fmt ", fmtBody(3, 1, 48000, 32));
  Bytes missingExtra = fmtBody(3, 1, 48000, 32);
  // Counts four extra bytes, but only two follow before the chunk ends.
  put16(missingExtra, 4);
  missingExtra.insert(missingExtra.end(), {9, 9});
  Bytes missingExtraChunk;
  putChunk(missingExtraChunk, "fmt ", missingExtra);
  Bytes shortFmt;
  putChunk(shortFmt, "fmt ", Bytes(14, 0));
  Bytes oddChunk;
  putChunk(oddChunk, "LIST", Bytes(3, 7));  // padded to four bytes
  Bytes wrongForm = riffWave(cat({fmtChunk(), dataChunk(four)}));
  // Byte 8 is the first letter of the form name, after the four letters of "RIFF" and the
  // four-byte size.
  wrongForm[8] = 'A';
  Bytes wrongRiff = riffWave(cat({fmtChunk(), dataChunk(four)}));
  wrongRiff[0] = 'X';
  Bytes outside = riffWave(fmtChunk());  // the form's size covers only "fmt "
  const Bytes trailing = dataChunk(four);
  // Added after the form's size was worked out, so the bytes are in the file but beyond the form's
  // end. The reader must stop at that end and report no data.
  outside.insert(outside.end(), trailing.begin(), trailing.end());

  return {
      {"pcm 16-bit mono", toneWav(10), true, 20, 1},
      {"pcm 8-bit stereo", riffWave(cat({fmtChunk(1, 2, 11025, 8), dataChunk(four)})), true, 4, 1},
      {"data before fmt is found from the start of the form", riffWave(cat({dataChunk(four), fmtChunk()})), true, 4, 1},
      {"other chunks and odd padding are skipped", riffWave(cat({oddChunk, fmtChunk(), oddChunk, dataChunk(four)})),
       true, 4, 1},
      {"non-PCM tag with its extra bytes", riffWave(cat({extendedChunk, dataChunk(four)})), true, 4, 3},
      {"non-PCM tag without its extra-bytes count", riffWave(cat({missingCount, dataChunk(four)})), false, 0, 0},
      {"non-PCM tag with fewer extra bytes than counted", riffWave(cat({missingExtraChunk, dataChunk(four)})), false, 0,
       0},
      {"data chunk larger than the file is cut to the file", riffWave(cat({fmtChunk(), dataChunk(four, 1000)})), true,
       4, 1},
      {"RIFF size larger than the file", riffWave(cat({fmtChunk(), dataChunk(four)}), 100000), true, 4, 1},
      {"not RIFF", wrongRiff, false, 0, 0},
      {"not WAVE", wrongForm, false, 0, 0},
      {"no fmt chunk", riffWave(dataChunk(four)), false, 0, 0},
      {"fmt chunk shorter than 16 bytes", riffWave(cat({shortFmt, dataChunk(four)})), false, 0, 0},
      {"no data chunk", riffWave(fmtChunk()), false, 0, 0},
      {"data size 0", riffWave(cat({fmtChunk(), dataChunk({})})), false, 0, 0},
      {"data chunk outside the RIFF form", outside, false, 0, 0},
      {"empty file", {}, false, 0, 0},
      {"header only", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, 0},
  };
}

TEST(WavReader, AcceptsAndRejects) {
  for (const WavCase& c : wavCases()) {
    SCOPED_TRACE(c.name);
    WavFile wav;
    std::string error;
    const bool ok = readWav(c.file.data(), c.file.size(), wav, &error);
    EXPECT_EQ(ok, c.ok) << error;
    // Both are tested, so a file wrongly accepted fails once, on the result, and not again on its
    // zero placeholders.
    if (ok && c.ok) {
      EXPECT_EQ(wav.dataBytes, c.dataBytes);
      EXPECT_EQ(wav.data.size(), c.dataBytes);
      EXPECT_EQ(wav.format.formatTag, c.tag);
    }
    if (!ok) {
      EXPECT_FALSE(error.empty());
    }
  }
}

// The derived fields must agree with each other: two channels of 8 bits make a block of 2 bytes,
// and 44100 blocks a second make 88200 bytes.
TEST(WavReader, ReadsFormatAndData) {
  const Bytes body = {10, 20, 30, 40, 50, 60};
  Bytes chunks;
  putChunk(chunks, "fmt ", fmtBody(1, 2, 44100, 8));
  putChunk(chunks, "data", body);
  const Bytes file = riffWave(chunks);
  WavFile wav;
  ASSERT_TRUE(readWav(file.data(), file.size(), wav));
  EXPECT_EQ(wav.format.channels, 2);
  EXPECT_EQ(wav.format.samplesPerSec, 44100u);
  EXPECT_EQ(wav.format.avgBytesPerSec, 88200u);
  EXPECT_EQ(wav.format.blockAlign, 2);
  EXPECT_EQ(wav.format.bitsPerSample, 8);
  EXPECT_EQ(wav.format.extraBytes, 0);
  EXPECT_EQ(wav.data, body);
}

// The header takes 44 bytes: 12 for the RIFF form, 24 for the format chunk and 8 for the data
// chunk's own header. At 44 the data is empty and the read fails; at 45 it succeeds with one byte,
// half of a 16-bit sample, so callers cannot count on whole samples.
TEST(WavReader, EveryTruncationOfAGoodFileIsSafe) {
  const Bytes file = toneWav(8);
  for (size_t n = 0; n <= file.size(); ++n) {
    WavFile wav;
    const bool ok = readWav(file.data(), n, wav);
    // Cut inside the data chunk still gives what is there; cut before it fails.
    EXPECT_EQ(ok, n > 44) << n;
    if (ok) {
      EXPECT_EQ(wav.data.size(), n - 44);
    }
  }
}

TEST(WavReader, MissingFileFails) {
  WavFile wav;
  std::string error;
  EXPECT_FALSE(readWavFile("/nonexistent/none.wav", wav, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace floeplay
