#include "os/signal_stack.h"

namespace qeb::os {
namespace {

// Reading debug information takes a deep stack; untouched pages cost nothing.
constexpr size_t kStackBytes = size_t{1} << 20;

}  // namespace

SignalStack::SignalStack() : memory_(std::make_unique_for_overwrite<char[]>(kStackBytes)) {
  const stack_t ours{.ss_sp = memory_.get(), .ss_size = kStackBytes};
  ::sigaltstack(&ours, &previous_);
}

SignalStack::~SignalStack() { ::sigaltstack(&previous_, nullptr); }

}  // namespace qeb::os
