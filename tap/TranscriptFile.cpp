#include "tap/TranscriptFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tap {
namespace {

#ifdef _WIN32
int OpenFor(const std::string& path, int mode) { return _open(path.c_str(), mode | _O_BINARY, _S_IREAD | _S_IWRITE); }
constexpr int kCreate = _O_WRONLY | _O_CREAT | _O_TRUNC;
constexpr int kAppend = _O_WRONLY | _O_APPEND;
long long WriteSome(int fd, const char* data, std::size_t size) {
  constexpr std::size_t kMost = 1U << 30;
  return _write(fd, data, static_cast<unsigned>(size < kMost ? size : kMost));
}
bool Truncate(int fd, std::uint64_t size) {
  return _chsize_s(fd, static_cast<long long>(size)) == 0 && _lseeki64(fd, static_cast<long long>(size), SEEK_SET) >= 0;
}
int CloseFd(int fd) { return _close(fd); }
#else
int OpenFor(const std::string& path, int mode) { return ::open(path.c_str(), mode | O_CLOEXEC, 0666); }
constexpr int kCreate = O_WRONLY | O_CREAT | O_TRUNC;
constexpr int kAppend = O_WRONLY | O_APPEND;
long long WriteSome(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
bool Truncate(int fd, std::uint64_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::lseek(fd, static_cast<off_t>(size), SEEK_SET) >= 0;
}
int CloseFd(int fd) { return ::close(fd); }
#endif

}  // namespace

bool TranscriptFile::Open(const std::string& path, bool append) {
  Close();
  fd_ = OpenFor(path, append ? kAppend : kCreate);
  return fd_ >= 0;
}

std::size_t TranscriptFile::Write(const char* data, std::size_t size) {
  std::size_t written = 0;
  while (fd_ >= 0 && written < size) {
    const long long some = WriteSome(fd_, data + written, size - written);
    if (some < 0 && errno == EINTR) {
      continue;
    }
    if (some <= 0) {
      if (some == 0) {
        errno = ENOSPC;
      }
      break;
    }
    written += static_cast<std::size_t>(some);
  }
  return written;
}

bool TranscriptFile::CutTo(std::uint64_t size) { return fd_ >= 0 && Truncate(fd_, size); }

bool TranscriptFile::regular() const {
  struct stat status {};
  return fd_ >= 0 && fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
}

bool TranscriptFile::deleted() const {
#ifdef _WIN32
  return false;  // an open file keeps its name on Windows
#else
  struct stat status {};
  return fd_ >= 0 && fstat(fd_, &status) == 0 && status.st_nlink == 0;
#endif
}

void TranscriptFile::Close() {
  if (fd_ >= 0) {
    CloseFd(fd_);
    fd_ = -1;
  }
}

}  // namespace tap
