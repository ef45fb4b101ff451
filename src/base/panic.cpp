#include "base/panic.h"

#include <atomic>
#include <cstdlib>

namespace qeb {
namespace {
std::atomic<PanicHook> panic_hook = nullptr;
}

void set_panic_hook(PanicHook hook) { panic_hook = hook; }

void panic_with_message(std::string_view message) {
  if (const PanicHook hook = panic_hook.load()) hook(message);
  fmt::print(stderr, "panic: {}\n", message);
  std::abort();
}

void panic_failed_check(const char* condition, const char* file, int line) {
  panic("{}:{}: check failed: {}", file, line, condition);
}

}  // namespace qeb
