// Every file the program reads from outside (media, the playlist, the lighting and glyph-width files, the options
// file) is opened here. Only a regular file is accepted: the open never blocks (a named pipe or a device in place of
// a file is refused, not waited on), a folder is refused, and a file larger than its reader's limit is refused
// before anything is allocated for it. Memory that cannot be had is a failed read, never an exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace floeplay::file {

enum class ReadStatus {
  Ok,
  CannotOpen,   // not there, or not readable
  NotAFile,     // a folder, a named pipe, a device
  TooLarge,     // larger than the reader's limit
  CannotRead,   // the read itself failed
  OutOfMemory,  // no room for the file's bytes
};

// A short text for a failed status ("not a regular file", ...), for a reader's message.
const char* describe(ReadStatus status);

// An open regular file. Closed when it goes.
class OutsideFile {
 public:
  OutsideFile() = default;
  ~OutsideFile();
  OutsideFile(const OutsideFile&) = delete;
  OutsideFile& operator=(const OutsideFile&) = delete;

  // Opens path for reading without blocking. With `cutAtLimit` a larger file is accepted and size() is maxBytes;
  // otherwise a file larger than maxBytes is TooLarge.
  ReadStatus open(const std::string& path, size_t maxBytes, bool cutAtLimit = false);
  // The bytes to read: the file's size when it was opened, at most the limit.
  size_t size() const { return size_; }
  // Reads up to n bytes from the current position; *got receives how many (fewer at the end of the file).
  ReadStatus read(void* dst, size_t n, size_t* got);

 private:
  int fd_ = -1;
  size_t size_ = 0;
};

namespace detail {
template <class Bytes>
ReadStatus readInto(const std::string& path, size_t maxBytes, bool cutAtLimit, Bytes& out) {
  OutsideFile f;
  ReadStatus s = f.open(path, maxBytes, cutAtLimit);
  if (s != ReadStatus::Ok) {
    out.clear();
    return s;
  }
  try {
    out.resize(f.size());  // reuses the storage the caller already has
  } catch (const std::bad_alloc&) {
    out = Bytes();
    return ReadStatus::OutOfMemory;
  }
  size_t got = 0;
  s = f.read(out.data(), out.size(), &got);
  out.resize(s == ReadStatus::Ok ? got : 0);
  return s;
}
}  // namespace detail

// The whole file, refused when it is larger than maxBytes. `out` is emptied on failure.
inline ReadStatus readWholeFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out) {
  return detail::readInto(path, maxBytes, false, out);
}
inline ReadStatus readWholeFile(const std::string& path, size_t maxBytes, std::vector<char>& out) {
  return detail::readInto(path, maxBytes, false, out);
}
inline ReadStatus readWholeFile(const std::string& path, size_t maxBytes, std::string& out) {
  return detail::readInto(path, maxBytes, false, out);
}
// At most the first maxBytes of the file, for text read only so far.
inline ReadStatus readFileStart(const std::string& path, size_t maxBytes, std::string& out) {
  return detail::readInto(path, maxBytes, true, out);
}
inline ReadStatus readFileStart(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out) {
  return detail::readInto(path, maxBytes, true, out);
}

}  // namespace floeplay::file
