#include "tap/msabi/TranscriptFile.h"

#include "tap/msabi/Platform.h"

extern "C" {
int __cdecl _open(const char* path, int flags, ...);
int __cdecl _write(int fd, const void* data, unsigned size);
int __cdecl _chsize_s(int fd, long long size);
long long __cdecl _lseeki64(int fd, long long offset, int origin);
int __cdecl _close(int fd);
intptr_t __cdecl _get_osfhandle(int fd);
int* __cdecl _errno();
char* __cdecl strerror(int error);
__declspec(dllimport) unsigned long __stdcall GetFileType(void* file);
}

namespace tap::msabi {
namespace {

constexpr int kWriteOnly = 0x0001;
constexpr int kAppend = 0x0008;
constexpr int kCreate = 0x0100;
constexpr int kTruncate = 0x0200;
constexpr int kBinary = 0x8000;
constexpr int kReadable = 0x0100;
constexpr int kWritable = 0x0080;
constexpr int kSeekSet = 0;
constexpr int kInterrupted = 4;         // EINTR
constexpr int kNoSpace = 28;            // ENOSPC
constexpr unsigned long kDiskFile = 1;  // FILE_TYPE_DISK
constexpr size_t kMostAtOnce = size_t{1} << 30;

}  // namespace

bool TranscriptFile::Open(const char* path, bool append) {
  Close();
  fd_ = _open(path, kWriteOnly | kBinary | (append ? kAppend : kCreate | kTruncate), kReadable | kWritable);
  return fd_ >= 0;
}

size_t TranscriptFile::Write(const char* data, size_t size) {
  size_t written = 0;
  while (fd_ >= 0 && written < size) {
    const size_t left = size - written;
    const int some = _write(fd_, data + written, static_cast<unsigned>(left < kMostAtOnce ? left : kMostAtOnce));
    if (some < 0 && *_errno() == kInterrupted) {
      continue;
    }
    if (some <= 0) {
      if (some == 0) {
        *_errno() = kNoSpace;
      }
      break;
    }
    written += static_cast<size_t>(some);
  }
  return written;
}

bool TranscriptFile::CutTo(uint64_t size) {
  const auto at = static_cast<long long>(size);
  return fd_ >= 0 && _chsize_s(fd_, at) == 0 && _lseeki64(fd_, at, kSeekSet) >= 0;
}

bool TranscriptFile::regular() const {
  return fd_ >= 0 && GetFileType(reinterpret_cast<void*>(_get_osfhandle(fd_))) == kDiskFile;
}

void TranscriptFile::Close() {
  if (fd_ >= 0) {
    _close(fd_);
    fd_ = -1;
  }
}

int LastError() { return *_errno(); }
const char* ErrorText(int error) { return strerror(error); }

}  // namespace tap::msabi
