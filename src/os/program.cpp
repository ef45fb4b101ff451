#include "os/program.h"

#include "base/env.h"
#include "os/file.h"

namespace qeb::os {
namespace {

struct UserFolderRule {
  const char* windows_variable;
  const char* xdg_variable;
  std::string_view below_home;
};

constexpr UserFolderRule kUserFolderRules[] = {
    {"APPDATA", "XDG_CONFIG_HOME", ".config"},
    {"LOCALAPPDATA", "XDG_CACHE_HOME", ".cache"},
    {nullptr, "XDG_STATE_HOME", ".local/state"},
};

}  // namespace

fs::path program_directory() {
  const auto executable = canonical_path("/proc/self/exe");
  return executable ? executable->parent_path() : temporary_directory();
}

fs::path user_folder(UserFolder kind) {
  const UserFolderRule& rule = kUserFolderRules[static_cast<size_t>(kind)];
  if (rule.windows_variable) {
    if (const auto base = env::text(rule.windows_variable)) return *base;
  }
  // The XDG base directory rules tell programs to ignore a relative path.
  if (const auto base = env::text(rule.xdg_variable); base && fs::path(*base).is_absolute()) return *base;
  if (const auto home = env::text("HOME")) return fs::path(*home) / rule.below_home;
  return temporary_directory();
}

}  // namespace qeb::os
