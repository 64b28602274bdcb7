#pragma once
#include <cstdio>
#include <memory>
#include <string>

// Opening outside input for reading. A pipe, a device or a folder named as
// input would block the reader or feed it endless bytes; such paths are
// refused before a single byte is read.

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

enum class OpenOutcome { OPENED, CANNOT_OPEN, NOT_REGULAR };

// Opens path for binary reading if it is a regular file. The open itself
// never waits: a FIFO without a writer is seen and refused at once.
FileHandle openRegularFile(const std::string& path, OpenOutcome& outcome);
