#include "core/model/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileHandle openRegularFile(const std::string& path, OpenOutcome& outcome) {
  outcome = OpenOutcome::CANNOT_OPEN;
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    outcome = OpenOutcome::NOT_REGULAR;
    return nullptr;
  }
  // Reads of a regular file then behave as usual (the flag only matters for
  // files whose locks are mandatory).
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FileHandle file(fdopen(fd, "rb"));
  if (!file) {
    close(fd);
    return nullptr;
  }
  outcome = OpenOutcome::OPENED;
  return file;
}
