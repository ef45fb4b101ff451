#include "os/program.h"

#include "os/file.h"
#include "support/support.h"

namespace qeb::os {
namespace {

TEST(UserFolder, FollowsTheVariablesInTheirOrder) {
  struct Case {
    UserFolder kind;
    std::optional<std::string> windows, xdg, home;
    fs::path expected;
  };
  const Case cases[] = {
      {UserFolder::config, "/w/roaming", "/x/config", "/h", "/w/roaming"},
      {UserFolder::config, std::nullopt, "/x/config", "/h", "/x/config"},
      {UserFolder::config, std::nullopt, "relative", "/h", "/h/.config"},
      {UserFolder::cache, "/w/local", "/x/cache", "/h", "/w/local"},
      {UserFolder::cache, std::nullopt, std::nullopt, "/h", "/h/.cache"},
      {UserFolder::state, "/w/local", "/x/state", "/h", "/x/state"},
      {UserFolder::state, std::nullopt, "", "/h", "/h/.local/state"},
      {UserFolder::state, std::nullopt, std::nullopt, std::nullopt, temporary_directory()},
  };
  for (const Case& c : cases) {
    const test::ScopedEnv roaming("APPDATA", c.kind == UserFolder::config ? c.windows : std::nullopt);
    const test::ScopedEnv local("LOCALAPPDATA", c.kind != UserFolder::config ? c.windows : std::nullopt);
    const test::ScopedEnv config("XDG_CONFIG_HOME", c.xdg);
    const test::ScopedEnv cache("XDG_CACHE_HOME", c.xdg);
    const test::ScopedEnv state("XDG_STATE_HOME", c.xdg);
    const test::ScopedEnv home("HOME", c.home);
    EXPECT_EQ(user_folder(c.kind), c.expected) << static_cast<int>(c.kind) << " " << c.expected;
  }
}

}  // namespace
}  // namespace qeb::os
