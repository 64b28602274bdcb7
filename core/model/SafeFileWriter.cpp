#include "core/model/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

namespace {

// A symbolic link is followed, so that saving updates the file it points to.
std::string resolvedTarget(const std::string& target) {
  struct stat st {};
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved)) return resolved;
  }
  return target;
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& target) : target_(resolvedTarget(target)) {
  const auto slash = target_.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (base.empty()) return;

  // An existing target keeps its permissions; a new file gets the usual ones.
  mode_t mode = 0666;
  struct stat st {};
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) return;
    mode = st.st_mode & 07777;
  }

  std::random_device rd;
  for (int attempt = 0; attempt < 32; ++attempt) {
    std::string candidate = folder + "." + base + ".saving-" + std::to_string(rd() % 1000000);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return;
    }
    if (exists) fchmod(fd, mode);
    file_ = fdopen(fd, "wb");
    if (!file_) {
      close(fd);
      unlink(candidate.c_str());
      return;
    }
    tempPath_ = std::move(candidate);
    constexpr std::size_t kBufferBytes = 1 << 20;
    buffer_ = std::make_unique<char[]>(kBufferBytes);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
    return;
  }
}

SafeFileWriter::~SafeFileWriter() { discard(); }

void SafeFileWriter::write(const void* bytes, std::size_t count) {
  if (!file_ || failed_ || count == 0) return;
  if (std::fwrite(bytes, 1, count, file_) != count) failed_ = true;
}

bool SafeFileWriter::commit() {
  if (!file_) return false;
  if (std::fflush(file_) != 0) failed_ = true;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (failed_ || !closed || std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    unlink(tempPath_.c_str());
    tempPath_.clear();
    return false;
  }
  tempPath_.clear();
  return true;
}

void SafeFileWriter::discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!tempPath_.empty()) {
    unlink(tempPath_.c_str());
    tempPath_.clear();
  }
}
