#pragma once

#include <functional>
#include <string>
#include <thread>

#include "base/result.h"

namespace qeb::os {

// Starts a thread under a name that debuggers and the crash log show. The caller joins or detaches it.
Result<std::thread> spawn_thread(std::string name, std::move_only_function<void()> body);

// The name given to `spawn_thread`; "main" on the main thread and "unnamed" on any other. Safe in a signal handler.
const char* current_thread_name();

}  // namespace qeb::os
