// Where the program and the user's own files live.
#pragma once

#include "base/format.h"

namespace qeb::os {

// The folder of the running executable, or the temporary one when that cannot be told.
fs::path program_directory();

enum class UserFolder { config, cache, state };

// The base folder that every program shares for the user's files of one kind: APPDATA or LOCALAPPDATA when set, else
// XDG_CONFIG_HOME, XDG_CACHE_HOME or XDG_STATE_HOME when absolute, else ~/.config, ~/.cache or ~/.local/state, else
// the temporary folder. The state folder has no Windows variable.
fs::path user_folder(UserFolder kind);

}  // namespace qeb::os
