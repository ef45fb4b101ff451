#pragma once

#include <fmt/core.h>

#include <string_view>

namespace qeb {

// Called with the message before a panic aborts the process; the crash log installs itself here.
using PanicHook = void (*)(std::string_view message);
void set_panic_hook(PanicHook hook);

[[noreturn]] void panic_with_message(std::string_view message);

// Ends the process because an internal invariant is broken. Never for bad input, which is an Error.
template <class... Args>
[[noreturn]] void panic(fmt::format_string<Args...> format, Args&&... args) {
  panic_with_message(fmt::format(format, std::forward<Args>(args)...));
}

[[noreturn]] void panic_failed_check(const char* condition, const char* file, int line);

}  // namespace qeb

// Panics unless the invariant holds, in every build.
#define QEB_CHECK(...) ((__VA_ARGS__) ? void() : ::qeb::panic_failed_check(#__VA_ARGS__, __FILE_NAME__, __LINE__))
