#include "os/thread.h"

#include <pthread.h>
#include <unistd.h>

#include "os/signal_stack.h"

namespace qeb::os {
namespace {

constexpr size_t kKernelNameLength = 15;

thread_local const char* thread_name = nullptr;

}  // namespace

Result<std::thread> spawn_thread(std::string name, std::move_only_function<void()> body) {
  try {
    return std::thread([name = std::move(name), body = std::move(body)]() mutable {
      thread_name = name.c_str();
      const SignalStack signal_stack;
      ::pthread_setname_np(::pthread_self(), name.substr(0, kKernelNameLength).c_str());
      std::exchange(body, nullptr)();
      thread_name = nullptr;
    });
  } catch (const std::system_error& error) {
    return fail("{}", error.what());
  }
}

const char* current_thread_name() {
  if (thread_name) return thread_name;
  return ::gettid() == ::getpid() ? "main" : "unnamed";
}

}  // namespace qeb::os
