#include "os/signal_stack.h"

#include <csignal>

namespace qeb::os {

SignalStack::SignalStack() {
  constexpr size_t kBytes = size_t{1} << 20;  // Reading debug information is greedy; untouched pages cost nothing.
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  memory_ = std::make_unique_for_overwrite<char[]>(kBytes);
  const stack_t ours{.ss_sp = memory_.get(), .ss_size = kBytes};
  ::sigaltstack(&ours, nullptr);
}

SignalStack::~SignalStack() {
  const stack_t none{.ss_flags = SS_DISABLE};
  if (memory_) ::sigaltstack(&none, nullptr);
}

}  // namespace qeb::os
