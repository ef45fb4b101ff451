#pragma once

#include <csignal>
#include <memory>

namespace qeb::os {

// While it lives, the calling thread handles signals on a stack of their own, so that even a stack overflow reaches
// the crash log.
class SignalStack {
 public:
  SignalStack();
  ~SignalStack();

 private:
  std::unique_ptr<char[]> memory_;
  stack_t previous_{};
};

}  // namespace qeb::os
