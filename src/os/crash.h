// The crash log: a text file that only ever grows, by one block per panic or GPU error.
#pragma once

#include <string_view>

#include "base/format.h"

namespace qeb::os {

// "qeb-crash.log" beside the executable, or in the user's state folder ($XDG_STATE_HOME/qeb, else ~/.local/state/qeb)
// when the program's folder is not writable, as for an installed program.
fs::path crash_log_path();

// From now on a panic, an escaped exception or a fatal signal on any thread appends a block with the thread's name and
// a backtrace to `log`, and aborts. Creates the log's folder. Call it first thing on the main thread.
void install_crash_hook(const fs::path& log = crash_log_path());

// Records an error that the program survives, in the log and on the standard error stream. Safe on any thread.
void log_gpu_error(std::string_view description);

}  // namespace qeb::os
