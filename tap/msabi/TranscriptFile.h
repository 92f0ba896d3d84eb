// The Microsoft-ABI tap's transcript file, written through the C runtime's
// low-level files, without a stdio buffer, as the g++ tap's (tap/TranscriptFile.h):
// each Write answers how many bytes reached the file (so no later flush can fail
// unseen), and CutTo takes the file back to a length, so that a line cut short
// by a full disk is taken out whole instead of being glued to the next one.
//
// THREADS. One thread at a time (the recorder's file lock).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace tap::msabi {

class TranscriptFile {
 public:
  // Creates (or empties) the file, or opens it to append; false with errno set.
  bool Open(const char* path, bool append);
  bool open() const { return fd_ >= 0; }
  // Writes all of `data`, or as much as the system took (errno then says why).
  size_t Write(const char* data, size_t size);
  // Cuts the file to `size` bytes and goes on writing there.
  bool CutTo(uint64_t size);
  // Whether the file is one on a disk (only such a file is rotated).
  bool regular() const;
  void Close();

 private:
  int fd_ = -1;
};

// The C runtime's errno and its text.
int LastError();
const char* ErrorText(int error);

}  // namespace tap::msabi
