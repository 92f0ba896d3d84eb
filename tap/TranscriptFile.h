// The transcript's file, written straight to the system, without a stdio buffer:
// each Write answers how many bytes reached the file (so no later flush can fail
// unseen), and CutTo takes the file back to a length, so that a line cut short by
// a full disk is taken out whole instead of being glued to the next one.
//
// THREADS. One thread at a time (the recorder's file lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tap {

class TranscriptFile {
 public:
  TranscriptFile() = default;
  TranscriptFile(const TranscriptFile&) = delete;
  TranscriptFile& operator=(const TranscriptFile&) = delete;
  ~TranscriptFile() { Close(); }

  // Creates (or empties) the file, or opens it to append; false with errno set.
  bool Open(const std::string& path, bool append);
  bool open() const { return fd_ >= 0; }
  // Writes all of `data`, or as much as the system took (errno then says why).
  std::size_t Write(const char* data, std::size_t size);
  // Cuts the file to `size` bytes and goes on writing there; false with errno set.
  bool CutTo(std::uint64_t size);
  // Whether the file is a regular one (only such a file is rotated).
  bool regular() const;
  // Whether the file's last name was removed (its folder deleted, say): what is
  // written then reaches nobody.
  bool deleted() const;
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace tap
