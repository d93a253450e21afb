#include "platform/file/OutsideFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace floeplay::file {

const char* describe(ReadStatus status) {
  switch (status) {
    case ReadStatus::Ok:
      return "read";
    case ReadStatus::CannotOpen:
      return "cannot open the file";
    case ReadStatus::NotAFile:
      return "not a regular file";
    case ReadStatus::TooLarge:
      return "file too large";
    case ReadStatus::CannotRead:
      return "cannot read the file";
    case ReadStatus::OutOfMemory:
      return "out of memory";
  }
  return "cannot read the file";
}

OutsideFile::~OutsideFile() {
  if (fd_ >= 0) ::close(fd_);
}

ReadStatus OutsideFile::open(const std::string& path, size_t maxBytes, bool cutAtLimit) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  // O_NONBLOCK: opening a named pipe with no writer would wait for one for ever. It changes nothing for the
  // regular file that is all we keep.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == EISDIR ? ReadStatus::NotAFile : ReadStatus::CannotOpen;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return ReadStatus::CannotRead;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadStatus::NotAFile;
  }
  const uint64_t bytes = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (bytes > maxBytes && !cutAtLimit) {
    ::close(fd);
    return ReadStatus::TooLarge;
  }
  fd_ = fd;
  size_ = static_cast<size_t>(bytes > maxBytes ? maxBytes : bytes);
  return ReadStatus::Ok;
}

ReadStatus OutsideFile::read(void* dst, size_t n, size_t* got) {
  *got = 0;
  if (fd_ < 0) return ReadStatus::CannotRead;
  auto* p = static_cast<char*>(dst);
  while (*got < n) {
    const ssize_t r = ::read(fd_, p + *got, n - *got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return ReadStatus::CannotRead;
    if (r == 0) break;  // the file ended sooner than its size said (it was cut while we read)
    *got += static_cast<size_t>(r);
  }
  return ReadStatus::Ok;
}

}  // namespace floeplay::file
