// What a save does to the file it replaces: the refusals of the shell, and
// the file's permissions, owner, group and other names kept.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "core/model/SafeFileWriter.h"
#include "tests/core/TempDir.h"

namespace {

// An account with no rights beyond its own files; also what tests run as
// when they do not run as the superuser.
constexpr uid_t kNobody = 65534;

std::string text(const std::string& path) {
  const auto bytes = readBytes(path);
  return {bytes.begin(), bytes.end()};
}

void put(const std::string& path, const std::string& content) {
  writeBytes(path, std::vector<std::uint8_t>(content.begin(), content.end()));
}

bool save(const std::string& path, const std::string& content) {
  SafeFileWriter out(path);
  out.write(content.data(), content.size());
  return out.commit();
}

struct StatResult {
  bool ok;
  struct stat st;
};
StatResult statOf(const std::string& path) {
  StatResult r{};
  r.ok = stat(path.c_str(), &r.st) == 0;
  return r;
}

// Runs `body` as an ordinary user: in a child that gives up the superuser's
// rights when the tests have them, else right here. The result is body's.
bool asOrdinaryUser(const std::function<bool()>& body) {
  if (geteuid() != 0) return body();
  const pid_t child = fork();
  if (child == 0) {
    const bool dropped = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
    _exit(dropped && body() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SafeFileWriter, RefusesWhatTheShellWouldRefuse) {
  TempDir dir;
  // A folder anyone may write: a rename would replace any file in it.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const uid_t me = geteuid() == 0 ? kNobody : geteuid();
  const struct {
    const char* name;
    mode_t mode;
    bool mine;
    bool written;
  } cases[] = {
      {"write-protected.wtrs", 0444, true, false},
      {"someone-elses.wtrs", 0644, false, false},
      {"shared.wtrs", 0666, false, true},
      {"own.wtrs", 0644, true, true},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file(c.name);
    put(path, "old");
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    // Someone else is played by the superuser; without it, such files cannot be made.
    if (!c.mine && geteuid() != 0) continue;
    if (geteuid() == 0) ASSERT_EQ(chown(path.c_str(), c.mine ? me : 0, c.mine ? me : 0), 0);
    const bool saved = asOrdinaryUser([&] { return save(path, "new content"); });
    EXPECT_EQ(saved, c.written) << c.name;
    EXPECT_EQ(text(path), c.written ? "new content" : "old") << c.name;
    // Whoever wrote it, the file is still its owner's, with its permissions.
    const auto after = statOf(path);
    ASSERT_TRUE(after.ok);
    EXPECT_EQ(after.st.st_mode & 07777, c.mode) << c.name;
    if (geteuid() == 0) EXPECT_EQ(after.st.st_uid, c.mine ? me : 0u) << c.name;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4) << "a temporary file was left";
}

TEST(SafeFileWriter, TheSuperuserWritesAsTheShellDoes) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser";
  TempDir dir;
  const std::string path = dir.file("t.wtrs");
  put(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0440), 0);
  ASSERT_EQ(chown(path.c_str(), 12345, 23456), 0);
  ASSERT_TRUE(save(path, "new"));
  EXPECT_EQ(text(path), "new");
  const auto after = statOf(path);
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(after.st.st_mode & 07777, 0440u);
  EXPECT_EQ(after.st.st_uid, 12345u);
  EXPECT_EQ(after.st.st_gid, 23456u);
}

TEST(SafeFileWriter, EveryNameOfTheFileSeesTheNewContent) {
  TempDir dir;
  const std::string path = dir.file("a.wtrs"), other = dir.file("b.wtrs");
  put(path, "a longer old content");
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  const auto before = statOf(path);
  ASSERT_TRUE(save(path, "new"));
  EXPECT_EQ(text(other), "new");  // shorter than before: nothing of the old is left at the end
  const auto after = statOf(other);
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(after.st.st_ino, before.st.st_ino);
  EXPECT_EQ(after.st.st_nlink, 2u);
  EXPECT_EQ(after.st.st_mode & 07777, 0604u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "a temporary file was left";
}

TEST(SafeFileWriter, AWritableFileInAFolderTheUserMayNotWriteIsStillSaved) {
  TempDir dir, staging;
  // Both must be reachable by the ordinary user; only the staging folder is writable.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(staging.path().c_str(), 0777), 0);
  const std::string folder = dir.file("locked"), path = folder + "/own.wtrs";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  put(path, "old content, longer than the new");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);  // the folder stays the superuser's
  } else {
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  }
  const auto before = statOf(path);

  const char* oldTmp = std::getenv("TMPDIR");
  const std::string keptTmp = oldTmp ? oldTmp : "";
  setenv("TMPDIR", staging.path().c_str(), 1);
  const bool saved = asOrdinaryUser([&] { return save(path, "new"); });
  oldTmp ? setenv("TMPDIR", keptTmp.c_str(), 1) : unsetenv("TMPDIR");
  chmod(folder.c_str(), 0755);

  EXPECT_TRUE(saved);
  EXPECT_EQ(text(path), "new");
  const auto after = statOf(path);
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(after.st.st_ino, before.st.st_ino);
  EXPECT_EQ(after.st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(staging.path()), {}), 0) << "the staged copy was left";
}

}  // namespace
