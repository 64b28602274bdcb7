#include "core/model/SafeFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kCopyBlockBytes = 1 << 16;

// A symbolic link is followed, so that saving updates the file it points to.
std::string resolvedTarget(const std::string& target) {
  struct stat st {};
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved)) return resolved;
  }
  return target;
}

// The rename is only durable once the folder that records it is on disk.
// Folders that cannot be synced (some network file systems) are left as they are.
void syncFolder(const std::string& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The system's folder for passing files, as TMPDIR names it, with the
// separator the names are joined with.
std::string temporaryFolder() {
  const char* named = std::getenv("TMPDIR");
  std::string folder = named && *named ? named : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool writeAll(int fd, const char* bytes, std::size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t done = pwrite(fd, bytes, count, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    count -= static_cast<std::size_t>(done);
    offset += done;
  }
  return true;
}

}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& target) : target_(resolvedTarget(target)) {
  const auto slash = target_.find_last_of('/');
  folder_ = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (base.empty()) return;

  // An existing target keeps its permissions; a new file gets the usual ones.
  mode_t mode = 0666;
  struct stat st {};
  const bool exists = stat(target_.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) return;
    // Writable folders would let a rename replace a write-protected file;
    // the shell refuses that, and so do we. The effective user decides, so
    // the superuser passes as it does there.
    if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return;
    mode = st.st_mode & 07777;
    inPlace_ = st.st_nlink > 1;
  }

  int fd = createTemporary(folder_, base, mode);
  if (fd < 0 && exists && (errno == EACCES || errno == EPERM)) {
    // A folder the user may not write still lets them change a file they may
    // write, as the shell would: the new content is staged where the user may
    // write, readable by them alone, and copied into the target.
    inPlace_ = true;
    fd = createTemporary(temporaryFolder(), base, 0600);
  }
  if (fd < 0) return;
  if (exists && !inPlace_) {
    struct stat made {};
    if (fstat(fd, &made) == 0 && (made.st_uid != st.st_uid || made.st_gid != st.st_gid)) {
      // Only the superuser may give a file away; a user may still pass on
      // a group of theirs. What cannot be kept sends the save in place.
      if (fchown(fd, st.st_uid, st.st_gid) != 0) {
        fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        inPlace_ = fstat(fd, &made) != 0 || made.st_uid != st.st_uid || made.st_gid != st.st_gid;
      }
    }
    // After the owner: a change of owner clears the set-id bits.
    fchmod(fd, mode);
  }
  file_ = fdopen(fd, "wb");
  if (!file_) {
    close(fd);
    unlink(tempPath_.c_str());
    tempPath_.clear();
    return;
  }
  constexpr std::size_t kBufferBytes = 1 << 20;
  // Left uninitialised: the C library fills it before it reads any of it,
  // and clearing a megabyte would cost more than most saves.
  buffer_ = std::make_unique_for_overwrite<char[]>(kBufferBytes);
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
}

// Creates a file under a name that nothing in `folder` has yet; its path
// goes to tempPath_. -1 with errno set when the folder refuses.
int SafeFileWriter::createTemporary(const std::string& folder, const std::string& base, mode_t mode) {
  std::random_device rd;
  for (int attempt = 0; attempt < 32; ++attempt) {
    std::string candidate = folder + "." + base + ".saving-" + std::to_string(rd() % 1000000);
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      tempPath_ = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

SafeFileWriter::~SafeFileWriter() { discard(); }

void SafeFileWriter::write(const void* bytes, std::size_t count) {
  if (!file_ || failed_ || count == 0) return;
  if (std::fwrite(bytes, 1, count, file_) != count) failed_ = true;
}

bool SafeFileWriter::commit() {
  if (!file_) return false;
  if (std::fflush(file_) != 0) failed_ = true;
  // The new bytes are on the disk before the old ones are given up.
  if (!failed_ && fsync(fileno(file_)) != 0) failed_ = true;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  bool placed = false;
  if (!failed_ && closed) {
    if (inPlace_) {
      placed = copyIntoTarget();
    } else {
      placed = std::rename(tempPath_.c_str(), target_.c_str()) == 0;
      if (placed) tempPath_.clear();
    }
  }
  discard();
  if (placed) syncFolder(folder_);
  return placed;
}

// The target's inode keeps its links, owner and permissions; only its bytes
// change. Room for the new size is reserved before the first byte is
// overwritten, so a full disk or a size limit refuses the save while the old
// content is still whole.
bool SafeFileWriter::copyIntoTarget() {
  const int source = open(tempPath_.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  struct stat st {};
  const int target = fstat(source, &st) == 0 ? open(target_.c_str(), O_WRONLY | O_CLOEXEC) : -1;
  if (target < 0) {
    close(source);
    return false;
  }
  const int reserved = st.st_size > 0 ? posix_fallocate(target, 0, st.st_size) : 0;
  // File systems without reservations answer EOPNOTSUPP or EINVAL; there the copy is attempted all the same.
  bool ok = reserved == 0 || reserved == EOPNOTSUPP || reserved == EINVAL;
  std::vector<char> block(kCopyBlockBytes);
  for (off_t offset = 0; ok && offset < st.st_size;) {
    const ssize_t got = pread(source, block.data(), block.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    ok = got > 0 && writeAll(target, block.data(), static_cast<std::size_t>(got), offset);
    offset += got;
  }
  ok = ok && ftruncate(target, st.st_size) == 0 && fsync(target) == 0;
  close(source);
  return close(target) == 0 && ok;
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
