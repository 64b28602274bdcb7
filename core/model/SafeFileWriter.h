#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

// Writes a file so that a failure never destroys the file it replaces: the
// bytes go to a temporary file in the target's folder, which is renamed over
// the target only when every byte was written and the file closed cleanly.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(const std::string& target);
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;
  ~SafeFileWriter();  // discards the temporary file unless committed

  // False when the temporary file could not be created.
  bool isOpen() const { return file_ != nullptr; }
  // Writes bytes; a failure is remembered and reported by commit().
  void write(const void* bytes, std::size_t count);
  // Finishes the file and moves it into place. False when anything failed;
  // the target is then untouched.
  bool commit();

 private:
  void discard();

  std::string target_;
  std::string tempPath_;
  std::FILE* file_ = nullptr;
  // Big writes in few system calls; the C library's default is one page.
  std::unique_ptr<char[]> buffer_;
  bool failed_ = false;
};
