#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

// Writes a file so that a failure never destroys the file it replaces: the
// bytes go to a temporary file in the target's folder and reach the disk
// there; only then do they take the target's place.
//
// A save behaves towards the target as the shell's redirection would: a file
// the user may not write is refused (the superuser may write any), and the
// target keeps what belongs to the file rather than to its content - its
// permissions, its owner and group, and every other name it has. Usually the
// temporary file is given the target's permissions and owner and renamed over
// it. When that would change the file's identity - it has other hard links,
// or its owner or group cannot be given to a new file - the finished
// temporary file is copied into the target instead, into room reserved
// beforehand so that the copy cannot run out of space halfway. The same copy
// serves a writable file in a folder the user may not write, where no
// temporary file can stand beside it.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(const std::string& target);
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;
  ~SafeFileWriter();  // discards the temporary file unless committed

  // False when the target may not be written or the temporary file could not
  // be created.
  bool isOpen() const { return file_ != nullptr; }
  // Writes bytes; a failure is remembered and reported by commit().
  void write(const void* bytes, std::size_t count);
  // Finishes the file, brings it to the disk and puts it in place. False
  // when anything failed; the target is then untouched, save when a copy in
  // place is broken off by the disk itself after the room was reserved.
  bool commit();

 private:
  int createTemporary(const std::string& folder, const std::string& base, mode_t mode);
  void discard();
  bool copyIntoTarget();

  std::string target_;
  std::string folder_;
  std::string tempPath_;
  std::FILE* file_ = nullptr;
  // Big writes in few system calls; the C library's default is one page.
  std::unique_ptr<char[]> buffer_;
  bool failed_ = false;
  bool inPlace_ = false;
};
