/*
 * Checks the options file from the checksum up to loading and saving on disk. Values become
 * tab-ended text, the text becomes padded DES-CBC blocks, and four checksum bytes close the image;
 * decoding goes back the same way and reports an OptionsReadResult. Fixed vectors and a separate
 * decipher routine pin the format first, because later tests build their inputs with the encoder
 * itself. Decoding and reading leave the caller's values alone on any result but Ok, while
 * loadOptions puts the defaults in the global record instead. Tests that touch the disk work in a
 * TempDir, and the one that changes the global record resets it at its end.
 */
#include <gtest/gtest.h>
#include <nettle/des.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/options/Crc32.h"
#include "app/options/Options.h"
#include "app/options/OptionsFile.h"

namespace floeplay {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(std::string_view s) {
  return {s.begin(), s.end()};
}

std::vector<uint8_t> readFile(const fs::path& p) {
  // A file that cannot be opened gives an empty vector, not an error, so a comparison with
  // expected bytes is what shows the failure.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string t = (fs::temp_directory_path() / "floeplay-options-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs the string's writable buffer and not
    // c_str().
    path_ = ::mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  fs::path operator/(const char* name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(Crc32Bzip2, CheckValueAndEmpty) {
  // The published check value of the BZIP2 variant, which feeds bits in from the high end; the
  // reflected CRC-32 used by zip gives another number for the same digits.
  EXPECT_EQ(crc32Bzip2(bytesOf("123456789")), 0xFC891918u);
  // With no input the all-ones start value meets the all-ones final inversion, which leaves zero.
  EXPECT_EQ(crc32Bzip2({}), 0x00000000u);
  EXPECT_EQ(crc32Bzip2(bytesOf("a")), 0x19939B6Bu);
}

TEST(OptionsFile, NettleDesMatchesTheStandardVectorAndTakesTheBuildKey) {
  // FIPS 46 example: key 133457799BBCDFF1, plain 0123456789ABCDEF -> 85E813540F0AB405.
  const uint8_t key[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
  const uint8_t plain[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  const uint8_t expected[8] = {0x85, 0xE8, 0x13, 0x54, 0x0F, 0x0A, 0xB4, 0x05};
  des_ctx ctx;
  des_set_key(&ctx, key);
  uint8_t out[8];
  des_encrypt(&ctx, 8, out, plain);
  EXPECT_EQ(0, std::memcmp(out, expected, 8));

  // The default key "floeply" and a zero byte: not a weak key, and its schedule works both ways.
  const uint8_t ours[8] = {'f', 'l', 'o', 'e', 'p', 'l', 'y', 0};
  // nettle returns 1 for a usable key and 0 for a weak one. It ignores the parity bits, so plain
  // ASCII letters will do as key bytes.
  EXPECT_EQ(1, des_set_key(&ctx, ours));
  uint8_t back[8];
  des_encrypt(&ctx, 8, out, plain);
  des_decrypt(&ctx, 8, back, out);
  EXPECT_NE(0, std::memcmp(out, plain, 8));
  EXPECT_EQ(0, std::memcmp(back, plain, 8));
}

TEST(OptionsFile, DefaultsMakeTheDocumentedTextAnd44Bytes) {
  const Options defaults;
  const std::string text = optionsText(defaults);
  // Eleven fields, each closed by a tab, the last one too; a missing final tab would make 31
  // characters and change both the checksum and the padding.
  EXPECT_EQ(text, "255\t1\t1\t100\t1\t100\t1\t800\t600\t1\t3\t");
  ASSERT_EQ(text.size(), 32u);

  const std::vector<uint8_t> image = OptionsFile().encode(defaults);
  // 32 characters fill four blocks exactly, so a fifth block is added to hold the length byte: 40
  // cipher bytes and 4 of checksum.
  ASSERT_EQ(image.size(), 44u);
  uint32_t crc = 0;
  // The checksum is stored low byte first, and it covers the plain text without the padding.
  for (int i = 0; i < 4; ++i) crc |= uint32_t{image[40 + i]} << (8 * i);
  EXPECT_EQ(crc, crc32Bzip2(bytesOf(text)));
}

// Deciphers by hand with nettle's single-block DES and our own chaining, independent of OptionsFile.
std::vector<uint8_t> decipherCbc(const std::vector<uint8_t>& image, size_t cipherSize) {
  const uint8_t key[8] = {'f', 'l', 'o', 'e', 'p', 'l', 'y', 0};
  des_ctx ctx;
  des_set_key(&ctx, key);
  std::vector<uint8_t> plain(cipherSize);
  uint8_t prev[8] = {};
  for (size_t off = 0; off < cipherSize; off += 8) {
    uint8_t block[8];
    des_decrypt(&ctx, 8, block, image.data() + off);
    for (int i = 0; i < 8; ++i) plain[off + i] = block[i] ^ prev[i];
    // CBC chains on the cipher block, not on the deciphered one; the first block is combined with
    // zeros, which leaves it as it is.
    std::memcpy(prev, image.data() + off, 8);
  }
  return plain;
}

TEST(OptionsFile, PaddingRuleChainsWithZeroIvAndMarksTheLastBlock) {
  const OptionsFile file;
  struct Case {
    std::string text;
    size_t cipherSize;
    // Number of text bytes in the last block, that is the text size modulo 8. Nine characters take
    // 16 cipher bytes and end in 1; eight also take 16 but end in 0.
    uint8_t lengthByte;
  };
  const Case cases[] = {
      {"", 8, 0},
      {"1\t", 8, 2},
      {"1234567", 8, 7},
      {"12345678", 16, 0},  // a whole extra block
      {std::string(32, '7'), 40, 0},
      {"123456789", 16, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<uint8_t> image = file.encodeText(c.text);
    ASSERT_EQ(image.size(), c.cipherSize + 4);
    const std::vector<uint8_t> plain = decipherCbc(image, c.cipherSize);
    EXPECT_EQ(plain[c.cipherSize - 1], c.lengthByte);
    EXPECT_EQ(std::string(plain.begin(), plain.begin() + static_cast<long>(c.text.size())), c.text);

    OptionsReadResult r;
    EXPECT_EQ(file.decodeText(image, r), c.text);
    // An empty text makes a well-formed image of 12 bytes, yet it reads back as Empty and not as
    // Ok.
    EXPECT_EQ(r, c.text.empty() ? OptionsReadResult::Empty : OptionsReadResult::Ok);
  }
}

TEST(OptionsFile, RoundTripKeepsEveryValueIncludingNegativeAndExtremes) {
  Options v;
  v.brightness = -5;
  v.reserved2 = 0;
  v.soundVolume = 2147483647;
  // Written as a subtraction because 2147483648 does not fit an int, so negating it would not be
  // an int expression.
  v.musicVolume = -2147483647 - 1;
  v.screenWidth = 1650;
  v.screenHeight = 1280;
  v.reserved11 = 12345678;
  const OptionsFile file;
  Options back{};
  // Neither the default nor the stored value, so the comparison shows that decode really overwrote
  // the field.
  back.brightness = 9;
  ASSERT_EQ(file.decode(file.encode(v), back), OptionsReadResult::Ok);
  EXPECT_EQ(back, v);
}

// Takes its bytes by value, so the good image stays intact for the next case; an index past the
// end gives back an unchanged copy.
std::vector<uint8_t> flipped(std::vector<uint8_t> bytes, size_t index, uint8_t bits) {
  if (index < bytes.size()) bytes[index] ^= bits;
  return bytes;
}

TEST(OptionsFile, DamagedShortAndForeignImagesLeaveTheValuesAlone) {
  const OptionsFile file;
  Options changed;
  changed.screenWidth = 1024;
  const std::vector<uint8_t> good = file.encode(changed);

  const std::vector<uint8_t> lastFourFlipped = flipped(good, good.size() - 1, 0x01);
  // One changed bit in the first cipher block garbles that whole block of text and flips one bit
  // in the next, which the checksum catches.
  const std::vector<uint8_t> cipherFlipped = flipped(good, 3, 0x80);
  auto truncated = good;
  // One byte less than the smallest image, a single block and the checksum.
  truncated.resize(11);
  // A wrong key has no result of its own: the text comes out as noise, its checksum does not
  // match, and the image counts as Damaged.
  const std::vector<uint8_t> otherKey = OptionsFile({'a', 'b', 'c', 'd', 'e', 'f', 'g', 0}).encode(changed);

  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    OptionsReadResult expected;
  };
  const Case cases[] = {
      {"checksum changed", lastFourFlipped, OptionsReadResult::Damaged},
      {"cipher changed", cipherFlipped, OptionsReadResult::Damaged},
      {"shorter than 12 bytes", truncated, OptionsReadResult::Empty},
      {"empty", {}, OptionsReadResult::Empty},
      {"other key", otherKey, OptionsReadResult::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options v;
    EXPECT_EQ(file.decode(c.image, v), c.expected);
    // The images carry a width of 1024, so a value written before the checks were over would show
    // here.
    EXPECT_EQ(v, Options{});
  }
}

TEST(OptionsFile, TrailingBytesShorterThanABlockAreIgnoredButTheChecksumIsTheFileEnd) {
  const OptionsFile file;
  Options changed;
  changed.musicOn = 0;
  std::vector<uint8_t> image = file.encode(changed);
  // Three stray bytes between the cipher text and the checksum: the cipher part still rounds down to 40 bytes.
  image.insert(image.end() - 4, {0xAA, 0xBB, 0xCC});
  Options v;
  EXPECT_EQ(file.decode(image, v), OptionsReadResult::Ok);
  EXPECT_EQ(v.musicOn, 0);
}

TEST(OptionsFile, FieldTextIsConvertedLikeAtoiAndEmptyOrMissingFieldsKeepDefaults) {
  struct Case {
    const char* text;
    Options expected;
  };
  Options emptySecond;  // "7\t\t0": reserved2 keeps 1
  emptySecond.brightness = 7;
  emptySecond.reserved3 = 0;
  Options sloppy;
  // Leading blanks are skipped and the number stops at the first other character, so "  -12xyz"
  // gives -12. Text with no digits, "abc", gives 0 and not the default, and a number too large for
  // an int is held at 2147483647.
  sloppy.brightness = -12;
  sloppy.reserved2 = 0;
  sloppy.reserved3 = 42;
  sloppy.soundVolume = 2147483647;
  // The text "3" has no tab at all: the last field counts without one, and the ten after it keep
  // their defaults.
  Options shortText;
  shortText.brightness = 3;
  Options allEleven;
  // Goes through the field table, so a field added there is set here as well. The case's text has
  // thirteen fields, and the 5 and 6 past the eleventh are dropped.
  for (const OptionsField& f : kOptionsFields) allEleven.*f.member = 9;
  const Case cases[] = {
      {"7\t\t0\t", emptySecond},
      {"  -12xyz\tabc\t+42\t99999999999999\t", sloppy},
      {"3", shortText},
      {"9\t9\t9\t9\t9\t9\t9\t9\t9\t9\t9\t5\t6\t", allEleven},
  };
  const OptionsFile file;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Options v;
    ASSERT_EQ(file.decode(file.encodeText(c.text), v), OptionsReadResult::Ok);
    EXPECT_EQ(v, c.expected);
  }
}

TEST(OptionsFile, LoadAndSaveThroughTheGlobalRecord) {
  TempDir dir;
  const std::string path = (dir / "options.dat").string();

  // Dirtied first, so the check below proves that loading a missing file resets the record and
  // does not merely leave it alone.
  options().screenWidth = 1;
  loadOptions(path.c_str());  // no file: exactly the defaults
  EXPECT_EQ(options(), Options{});

  options().screenWidth = 1650;
  options().screenHeight = 1280;
  options().brightness = -5;
  saveOptions(path.c_str());
  // The text is now 33 characters, "-5" being one shorter than "255" and the two sizes each one
  // longer. That still pads to 40 bytes, so the file size does not change.
  EXPECT_EQ(fs::file_size(path), 44u);
  options() = Options{};
  loadOptions(path.c_str());
  EXPECT_EQ(options().screenWidth, 1650);
  EXPECT_EQ(options().screenHeight, 1280);
  EXPECT_EQ(options().brightness, -5);

  // A damaged file on disk gives the defaults.
  std::vector<uint8_t> bytes = readFile(path);
  // Spoils the last checksum byte. The record still holds 1650 by 1280 from the load before, so
  // defaults afterwards can only come from loadOptions.
  bytes.back() ^= 0xFF;
  writeFile(path, bytes);
  loadOptions(path.c_str());
  EXPECT_EQ(options(), Options{});
  // The record is shared by the whole process, so later tests must not inherit values from this
  // one.
  options() = Options{};
}

TEST(OptionsFile, AFailedSaveLeavesTheOldFileWholeAndNoTemporaryBehind) {
  TempDir dir;
  const std::string path = (dir / "options.dat").string();
  Options first;
  first.screenWidth = 640;
  ASSERT_TRUE(OptionsFile().write(path, first));
  const std::vector<uint8_t> before = readFile(path);

  // A folder that cannot take the temporary file: the save fails and the old file is unchanged.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  Options second;
  second.screenWidth = 1280;
  const bool saved = OptionsFile().write(path, second);
  // Given back before any check can end the test, as TempDir could not empty a folder without
  // write permission.
  fs::permissions(dir.path(), fs::perms::owner_all);
  // Root is not bound by permission bits, so for root the save may succeed and the old content
  // need not survive.
  if (::geteuid() != 0) {
    EXPECT_FALSE(saved);
  }
  if (!saved) {
    EXPECT_EQ(readFile(path), before);
  }

  // Saving where the name is a folder fails too, and leaves nothing beside it.
  const std::string folderPath = (dir / "taken").string();
  fs::create_directory(folderPath);
  EXPECT_FALSE(OptionsFile().write(folderPath, second));
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  // A leftover temporary file would make this three.
  EXPECT_EQ(entries, 2);  // options.dat and the folder
}

TEST(OptionsFile, OnlyARegularFileIsReadAndNothingElseIsWaitedOn) {
  TempDir dir;
  fs::create_directory(dir / "folder.dat");
  ASSERT_EQ(::mkfifo((dir / "pipe.dat").c_str(), 0600), 0);  // no writer: a blocking open would wait for ever
  std::vector<uint8_t> large = OptionsFile().encode(Options{});
  // The file's end is still a valid image, so accepting it by its tail alone would give Ok instead
  // of Damaged.
  large.insert(large.begin(), size_t{2} << 20, 0);  // the right tail behind megabytes of something else
  writeFile(dir / "large.dat", large);
  const struct {
    const char* name;
    OptionsReadResult result;
  } cases[] = {{"folder.dat", OptionsReadResult::Missing},
               {"pipe.dat", OptionsReadResult::Missing},
               {"large.dat", OptionsReadResult::Damaged}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Options values;
    values.screenWidth = 1152;
    // Missing also covers a name that exists but is a folder or a pipe.
    EXPECT_EQ(OptionsFile().read((dir / c.name).string(), values), c.result);
    EXPECT_EQ(values.screenWidth, 1152);  // left alone
  }
}

TEST(OptionsFile, SavingThroughASymbolicLinkChangesTheFileItLeadsTo) {
  TempDir dir;
  fs::create_directories(dir / "real");
  fs::create_directories(dir / "media");
  Options first;
  first.screenWidth = 640;
  ASSERT_TRUE(OptionsFile().write((dir / "real" / "options.dat").string(), first));
  // A relative link, and a link to that link.
  fs::create_symlink("../real/options.dat", dir / "media" / "options.dat");
  fs::create_symlink(dir / "media" / "options.dat", dir / "again.dat");
  Options second;
  second.screenWidth = 1280;
  for (const char* link : {"media/options.dat", "again.dat"}) {
    SCOPED_TRACE(link);
    // Each pass stores another height, 601 and then 602, so the file left by the first link cannot
    // satisfy the check for the second.
    second.screenHeight += 1;
    ASSERT_TRUE(OptionsFile().write((dir / link).string(), second));
    // Putting a new file in place of the link itself would pass the save but fail here, and the
    // real file would keep its old values.
    EXPECT_TRUE(fs::is_symlink(dir / link));
    Options back;
    ASSERT_EQ(OptionsFile().read((dir / "real" / "options.dat").string(), back), OptionsReadResult::Ok);
    EXPECT_EQ(back, second);
  }
  // Nothing left behind in either folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "media"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace floeplay
