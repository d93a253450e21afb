#include "app/options/OptionsFile.h"

#include <fcntl.h>
#include <nettle/des.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "app/options/Crc32.h"
#include "platform/file/OutsideFile.h"

namespace floeplay {

namespace {

constexpr char kBuildKey[] = FLOEPLAY_OPTIONS_KEY;
static_assert(sizeof(kBuildKey) == kOptionsKeySize, "the options key is seven letters and a zero byte");

// The eighth byte of the last block says how many of its bytes are text.
constexpr size_t kLengthByte = kDesBlockSize - 1;
// Options files are a few dozen bytes; anything much larger is not ours and is not read whole.
constexpr size_t kMaxImageSize = 1u << 20;

std::array<uint8_t, kOptionsKeySize> buildKey() {
  std::array<uint8_t, kOptionsKeySize> key{};
  std::memcpy(key.data(), kBuildKey, kOptionsKeySize);
  return key;
}

des_ctx makeCipher(const std::array<uint8_t, kOptionsKeySize>& key) {
  des_ctx ctx;
  // DES ignores the parity bits; des_set_key only reports parity and weak keys, the schedule is set up either way.
  (void)des_set_key(&ctx, key.data());
  return ctx;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atoi's conversion, saturating instead of overflowing.
int32_t decimalValue(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > kLimit) v = kLimit;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The file a path leads to through any symbolic links (at most kMaxLinks of them; a longer chain or a loop stops
// where it is, and the rename then replaces that link). A link to a file that is not there yet leads to the place
// the file would be.
std::string followLinks(const std::string& path) {
  constexpr int kMaxLinks = 40;
  std::string p = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
    const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return p;
    target.resize(static_cast<size_t>(n));
    if (target.front() == '/') {
      p = target;
    } else {
      const size_t slash = p.rfind('/');
      p = slash == std::string::npos ? target : p.substr(0, slash + 1) + target;
    }
  }
  return p;
}

}  // namespace

OptionsFile::OptionsFile() : key_(buildKey()) {}
OptionsFile::OptionsFile(const std::array<uint8_t, kOptionsKeySize>& key) : key_(key) {}

std::string optionsText(const Options& values) {
  std::string text;
  char number[16];
  for (const OptionsField& f : kOptionsFields) {
    int n = std::snprintf(number, sizeof number, "%d\t", static_cast<int>(values.*f.member));
    text.append(number, static_cast<size_t>(n));
  }
  return text;
}

void parseOptionsText(std::string_view text, Options& values) {
  size_t cursor = 0;
  for (const OptionsField& f : kOptionsFields) {
    if (cursor >= text.size()) break;  // missing fields keep their values
    size_t end = text.find('\t', cursor);
    if (end == std::string_view::npos) end = text.size();
    if (end > cursor) values.*f.member = decimalValue(text.substr(cursor, end - cursor));
    cursor = end < text.size() ? end + 1 : end;
  }
}

std::vector<uint8_t> OptionsFile::encodeText(std::string_view text) const {
  const size_t n = text.size();
  const size_t cipherSize = n - n % kDesBlockSize + kDesBlockSize;
  // Filler bytes carry no meaning; zeros keep the output reproducible.
  std::vector<uint8_t> image(cipherSize + kChecksumSize, 0);
  std::memcpy(image.data(), text.data(), n);
  image[cipherSize - kDesBlockSize + kLengthByte] = static_cast<uint8_t>(n % kDesBlockSize);

  const des_ctx ctx = makeCipher(key_);
  std::array<uint8_t, kDesBlockSize> chain{};
  for (size_t off = 0; off < cipherSize; off += kDesBlockSize) {
    uint8_t* block = image.data() + off;
    for (size_t i = 0; i < kDesBlockSize; ++i) block[i] ^= chain[i];
    des_encrypt(&ctx, kDesBlockSize, block, block);
    std::memcpy(chain.data(), block, kDesBlockSize);
  }

  const uint32_t crc = crc32Bzip2({reinterpret_cast<const uint8_t*>(text.data()), n});
  for (size_t i = 0; i < kChecksumSize; ++i) image[cipherSize + i] = static_cast<uint8_t>(crc >> (8 * i));
  return image;
}

std::vector<uint8_t> OptionsFile::encode(const Options& values) const {
  return encodeText(optionsText(values));
}

std::string OptionsFile::decodeText(std::span<const uint8_t> image, OptionsReadResult& result) const {
  result = OptionsReadResult::Empty;
  if (image.size() < kChecksumSize) return {};
  const size_t cipherSize = (image.size() - kChecksumSize) / kDesBlockSize * kDesBlockSize;
  if (cipherSize < kDesBlockSize) return {};

  const des_ctx ctx = makeCipher(key_);
  std::string plain(cipherSize, '\0');
  std::array<uint8_t, kDesBlockSize> chain{};
  std::array<uint8_t, kDesBlockSize> block{};
  for (size_t off = 0; off < cipherSize; off += kDesBlockSize) {
    des_decrypt(&ctx, kDesBlockSize, block.data(), image.data() + off);
    for (size_t i = 0; i < kDesBlockSize; ++i) plain[off + i] = static_cast<char>(block[i] ^ chain[i]);
    std::memcpy(chain.data(), image.data() + off, kDesBlockSize);
  }

  const uint8_t tail = static_cast<uint8_t>(plain[cipherSize - kDesBlockSize + kLengthByte]);
  if (tail > kLengthByte) {
    result = OptionsReadResult::Damaged;
    return {};
  }
  plain.resize(cipherSize - kDesBlockSize + tail);

  const uint8_t* stored = image.data() + image.size() - kChecksumSize;
  uint32_t expected = 0;
  for (size_t i = 0; i < kChecksumSize; ++i) expected |= uint32_t{stored[i]} << (8 * i);
  if (crc32Bzip2({reinterpret_cast<const uint8_t*>(plain.data()), plain.size()}) != expected) {
    result = OptionsReadResult::Damaged;
    return {};
  }
  result = plain.empty() ? OptionsReadResult::Empty : OptionsReadResult::Ok;
  return plain;
}

OptionsReadResult OptionsFile::decode(std::span<const uint8_t> image, Options& values) const {
  OptionsReadResult result;
  const std::string text = decodeText(image, result);
  if (result == OptionsReadResult::Ok) parseOptionsText(text, values);
  return result;
}

OptionsReadResult OptionsFile::read(const std::string& path, Options& values) const {
  std::vector<uint8_t> image;
  switch (file::readWholeFile(path, kMaxImageSize, image)) {
    case file::ReadStatus::Ok:
      return decode(image, values);
    case file::ReadStatus::TooLarge:
      return OptionsReadResult::Damaged;
    default:  // not there, not a regular file (a folder, a named pipe), or not readable
      return OptionsReadResult::Missing;
  }
}

bool OptionsFile::write(const std::string& givenPath, const Options& values) const {
  const std::vector<uint8_t> image = encode(values);

  // A symbolic link is saved through: the file it leads to gets the new values and the link stays a link.
  const std::string path = followLinks(givenPath);
  // The temporary file lives in the same folder so the rename cannot cross file systems.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // Keep the permissions of the file being replaced; a new file gets the usual rw-r--r--.
  struct stat old;
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, image.data(), image.size()) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace floeplay
