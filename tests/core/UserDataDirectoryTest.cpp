// Where the per-user data directory lies, from the environment.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/shell/UserDataDirectory.h"

namespace {

// Sets or clears a variable for the scope and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserDataDirectory, FollowsTheConfigurationDirectory) {
  // Without HOME the user's entry in the password database names the home;
  // never the root folder.
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr) << "the tests' user has no password entry";
  const std::string databaseHome = std::string(entry->pw_dir) + "/.config/Korvane";
  const struct {
    const char* xdg;
    const char* home;
    std::string expected;
  } cases[] = {
      {"/cfg", "/home/u", "/cfg/Korvane"},        {nullptr, "/home/u", "/home/u/.config/Korvane"},
      {"", "/home/u", "/home/u/.config/Korvane"}, {"relative/cfg", "/home/u", "/home/u/.config/Korvane"},
      {nullptr, nullptr, databaseHome},           {"", "", databaseHome},
      {"/cfg", nullptr, "/cfg/Korvane"},
  };
  for (const auto& c : cases) {
    ScopedVariable xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedVariable home("HOME", c.home);
    EXPECT_EQ(userDataDirectory(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
